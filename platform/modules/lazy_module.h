#pragma once
// Libraries of ours that only a few features need, kept out of the start: each is a module of its
// own next to the app library, loaded the first time one of its functions is asked for.

#include <QString>
#include <QtGlobal>

namespace platform {

// The named function of the module ("tavrel_phone"), loading the module first; null when the
// module or the function is missing (a broken installation), which is logged once per module.
QFunctionPointer moduleFunction(const QString& module, const char* function);

}  // namespace platform
