// The tafsir of one verse on the app's own service.
#include "app/data/repositories/quran.repository.h"

#include "app/infrastructure/errors/exceptions.h"

namespace app {

QCoro::Task<QJsonObject> QuranRepository::getTafsirOfVerse(int verseId) {
    // The REST client is wired in once it is available; without it the call fails like an
    // unreachable server.
    (void)verseId;
    throw ServerException(QString::fromUtf8("لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت"), -1001);
    co_return {};
}

}  // namespace app
