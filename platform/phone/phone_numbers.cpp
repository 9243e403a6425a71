#include "platform/phone/phone_numbers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace platform::phone {

namespace {

using ParseFn = bool (*)(const QString&, PhoneNumber*);
using DiallingFn = int (*)(const QString&);

struct Module {
    ParseFn parse = nullptr;
    DiallingFn dialling = nullptr;
};

// The folder of the binary this code is linked into (the app library, or a test program).
QString ownFolder() {
#if defined(Q_OS_WIN)
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH];
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&ownFolder), &self) &&
        GetModuleFileNameW(self, path, MAX_PATH))
        return QFileInfo(QString::fromWCharArray(path)).absolutePath();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return {};
}

// Next to the app library in the data folder; programs in the build tree find it from theirs.
Module loadModule() {
    const QString exe = QCoreApplication::applicationDirPath();
    for (const QString& folder : {ownFolder(), exe + QStringLiteral("/data"), exe + QStringLiteral("/../data")}) {
        if (folder.isEmpty()) continue;
        QLibrary library(folder + QStringLiteral("/tavrel_phone"));
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) continue;
        Module m{reinterpret_cast<ParseFn>(library.resolve("tavrel_phone_parse_international")),
                 reinterpret_cast<DiallingFn>(library.resolve("tavrel_phone_dialling_code_of"))};
        if (m.parse && m.dialling) return m;
    }
    qWarning("The phone-number module could not be loaded: phone numbers are not read");
    return {};
}

const Module& module() {
    static const Module m = loadModule();
    return m;
}

}  // namespace

QString PhoneNumber::international() const { return QStringLiteral("+%1%2").arg(countryCode).arg(nationalNumber); }

std::optional<PhoneNumber> parseInternational(const QString& text) {
    const Module& m = module();
    PhoneNumber out;
    if (!m.parse || !m.parse(text, &out)) return std::nullopt;
    return out;
}

int diallingCodeOf(const QString& isoCode) {
    const Module& m = module();
    return m.dialling ? m.dialling(isoCode) : 0;
}

}  // namespace platform::phone
