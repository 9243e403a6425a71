// The tafsir of one verse on the app's own service.
#include "app/data/repositories/quran.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/response_envelope.h"

namespace app {

// Builds v3/tafsir/verse/<id>, so verse 255 ends in "255", and awaits the answer as a JSON map. As
// this is a coroutine, a failure reaches the caller when it awaits the task.
QCoro::Task<QJsonObject> QuranRepository::getTafsirOfVerse(int verseId) {
    // Checked first because the client pointer is dereferenced below.
    if (!http_) throw ServerException(QString::fromUtf8("لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت"), -1001);
    const QString url = path({QString::fromUtf8("v3"), QString::fromUtf8("tafsir"), QString::fromUtf8("verse"),
                              QString::number(verseId)});
    auto task = http_->get(url);
    const QJsonValue json = co_await std::move(task);
    co_return asJsonMap(json);
}

}  // namespace app
