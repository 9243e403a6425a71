/*
 * Holds the credits as one constant table in code and hands it out by reference. The list is built
 * on the first call to aboutCredits() and the same object serves later calls, so a caller can keep
 * the reference while the program runs. The rows stay in the order written here, and that order is
 * the one a reader of the list gets. Changing a credit means editing its row; no other state is
 * involved.
 */
#include "app/presentation/about/about_credits.h"

namespace app {

// The result is const and shared: a caller that wants to filter or reorder the credits has to copy
// the QList first. C++ guarantees that the static inside is initialised once even if two threads
// make the first call together.
const QList<AboutCredit>& aboutCredits() {
    static const QList<AboutCredit> credits{
        {QStringLiteral("Tanzil"), QStringLiteral("مشروع تنزيل (Tanzil Project)"),
         QStringLiteral("نص القرآن الكريم بالرسم الإملائي البسيط، منسوخًا كما هو"),
         QStringLiteral("رخصة المشاع الإبداعي CC BY 3.0: النسخ الحرفي مع ذكر المصدر ورابطه"), QStringLiteral("https://tanzil.net")},
        {QStringLiteral("Corpus"), QStringLiteral("المدوّنة القرآنية العربية 0.4 (Quranic Arabic Corpus) لكايس دوكس"),
         QStringLiteral("التحليل الصرفي لكلمات القرآن: جذر كل كلمة ولِمّتها، ومنه الجذور وتصريفاتها ومواضعها والأسماء والحروف"),
         QStringLiteral("رخصة GNU GPL: النسخ الحرفي مع الإحالة إلى المدوّنة ورابطها"), QStringLiteral("https://corpus.quran.com")},
        {QStringLiteral("TextFabric"), QStringLiteral("تحويل Text-Fabric للمدوّنة القرآنية، لديرك رودا (Dirk Roorda)"),
         QStringLiteral("نسخة المدوّنة التي بُنيت منها بيانات التطبيق"), QStringLiteral("رخصة المشاع الإبداعي CC BY 4.0"),
         QStringLiteral("https://github.com/q-ran/quran")},
        {QStringLiteral("Qul"), QStringLiteral("المكتبة القرآنية الشاملة (Quranic Universal Library)"),
         QStringLiteral("ترتيب صفحات المصحف، والرسم العثماني كلمةً كلمة، ونص حفص (QPC)، وأسماء السور، ورموز الخطوط لكل كلمة"),
         QStringLiteral("بيانات قرآنية مجانية؛ رموز الخطوط لغير الأغراض التجارية"), QStringLiteral("https://qul.tarteel.ai")},
        {QStringLiteral("OpenITI"), QStringLiteral("مدونة OpenITI (المكتبة الشاملة / الجامع الكبير)"),
         QStringLiteral("النص من مدونة OpenITI (المكتبة الشاملة / الجامع الكبير): المفردات في غريب القرآن للراغب الأصفهاني "
                        "(تحقيق محمد سيد كيلاني، دار المعرفة)، ومختار الصحاح للرازي (تحقيق يوسف الشيخ محمد، المكتبة العصرية، "
                        "الطبعة الخامسة 1420هـ)، ومعجم مقاييس اللغة لابن فارس (تحقيق عبد السلام محمد هارون، دار الفكر 1399هـ)"),
         QStringLiteral("الأعمال في الملك العام؛ نصوص OpenITI برخصة CC BY-NC-SA 4.0، والتطبيق مجاني لا يُباع"),
         QStringLiteral("https://doi.org/10.5281/zenodo.3082463")},
        {QStringLiteral("Kfgqpc"), QStringLiteral("مجمع الملك فهد لطباعة المصحف الشريف"),
         QStringLiteral("خطوط صفحات المصحف (QCF4)، وخط أسماء السور، وخط حفص العثماني"),
         QStringLiteral("شروط المجمع: الاستعمال والنسخ والتوزيع مجانًا، دون بيع أو تعديل"), QStringLiteral("https://qurancomplex.gov.sa")},
        {QStringLiteral("Ofl"), QStringLiteral("خط Amiri Quran وخط Kitab وخط DigitalKhatt وخط Cairo وخط Montserrat وخط Noto Color Emoji"),
         QStringLiteral("خطوط الآيات والكتب والواجهة والرموز التعبيرية"), QStringLiteral("رخصة الخطوط المفتوحة SIL OFL 1.1"),
         QStringLiteral("https://openfontlicense.org")},
        {QStringLiteral("DejaVu"), QStringLiteral("خط DejaVu Sans"), QStringLiteral("رموز الواجهة: الأسهم والنجوم وعلامات الصح"),
         QStringLiteral("رخصة خطوط DejaVu الحرة (Bitstream Vera)"), QStringLiteral("https://dejavu-fonts.github.io")},
        {QStringLiteral("Timings"), QStringLiteral("مجموعة بيانات quranic-universal-audio"),
         QStringLiteral("توقيت آيات التلاوة الكاملة للشيخ مشاري العفاسي"), QStringLiteral("رخصة Apache-2.0"),
         QStringLiteral("https://www.apache.org/licenses/LICENSE-2.0")},
        {QStringLiteral("Azkar"), QStringLiteral("مجموعة بيانات azkar-db"), QStringLiteral("أذكار حصن المسلم وأدعيته"),
         QStringLiteral("منشورة دون ملف ترخيص، وإشعارها يبيح كل استعمال مجانًا"), QStringLiteral("https://github.com/osamayy/azkar-db")},
        {QStringLiteral("Hijri"), QStringLiteral("جدول أم القرى من \u200E@tabby_ai/hijri-converter"),
         QStringLiteral("بدايات الشهور الهجرية للتقويم"), QStringLiteral("رخصة MIT"),
         QStringLiteral("https://www.npmjs.com/package/@tabby_ai/hijri-converter")},
        {QStringLiteral("Icons"), QStringLiteral("أيقونات Lucide وأيقونات Simple Icons"), QStringLiteral("أيقونات الواجهة"),
         QStringLiteral("رخصة ISC (Lucide)، ورخصة CC0 (Simple Icons)"), QStringLiteral("https://lucide.dev")},
    };
    // The static outlives the call, so returning a reference to it does not dangle.
    return credits;
}

}  // namespace app
