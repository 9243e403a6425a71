#pragma once
// What the user is told when the disk refuses to keep their data: a change that waits in memory
// for room (lost if the app ends before), or offline content opened read-only at the start.

#include <QString>

#include <memory>

namespace app {

class StorageProviderImpl;

inline constexpr char kUnsavedChangesText[] =
    "تعذّر حفظ التغييرات: مساحة التخزين ممتلئة أو غير قابلة للكتابة. ستُحفظ حين تتوفر مساحة، وتضيع إن أُغلق التطبيق قبل ذلك";
inline constexpr char kChangesSavedText[] = "حُفظت التغييرات";
inline constexpr char kOfflineReadOnlyText[] =
    "مساحة التخزين ممتلئة أو غير قابلة للكتابة: المحتوى المحفوظ متاح للقراءة فقط، ولن يُحفظ جديد حتى تتوفر مساحة";

// Says so while the storage's changes cannot be saved (when it begins, then every minute while
// a change is still waiting), and once they are saved after all.
void followUnsavedChanges(const std::shared_ptr<StorageProviderImpl>& storage);
// Shows the text once the first screen is up.
void noticeAfterStart(const QString& text);

}  // namespace app
