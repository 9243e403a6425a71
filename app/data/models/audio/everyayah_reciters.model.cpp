/*
 * Holds the fixed table of per-verse reciters and turns a folder name with a surah and a verse
 * number into the address of one audio file. The table is built once, on first use, and handed out
 * by reference, so the lookup and outside callers read the same list. Address building does not
 * consult the table, so a folder without a row here still gives an address.
 */
#include "app/data/models/audio/everyayah_reciters.model.h"

#include <tavrel/build_settings.h>

namespace app {

// The static is filled by the lambda on the first call, and the language guarantees that this
// happens once even when threads race for it. Later calls only return the reference.
const QList<EveryayahReciter>& everyayahReciters() {
    static const QList<EveryayahReciter> rows = [] {
        // The first text of a row serves as the id in ReciterRef and as the path segment in the
        // address, so editing it changes both.
        const std::pair<const char*, const char*> table[] = {
            {"Alafasy_128kbps", "مشاري راشد العفاسي"},
            {"Abdul_Basit_Murattal_192kbps", "عبد الباسط عبد الصمد (مرتل)"},
            {"Abdul_Basit_Mujawwad_128kbps", "عبد الباسط عبد الصمد (مجود)"},
            {"Husary_128kbps", "محمود خليل الحصري"},
            {"Husary_Mujawwad_128kbps", "محمود خليل الحصري (مجود)"},
            {"Husary_Muallim_128kbps", "محمود خليل الحصري (معلم)"},
            {"Minshawy_Murattal_128kbps", "محمد صديق المنشاوي (مرتل)"},
            {"Minshawy_Mujawwad_192kbps", "محمد صديق المنشاوي (مجود)"},
            {"Abdurrahmaan_As-Sudais_192kbps", "عبد الرحمن السديس"},
            {"Saood_ash-Shuraym_128kbps", "سعود الشريم"},
            {"Maher_AlMuaiqly_64kbps", "ماهر المعيقلي"},
            {"Ghamadi_40kbps", "سعد الغامدي"},
            {"Abu_Bakr_Ash-Shaatree_128kbps", "أبو بكر الشاطري"},
            {"Abdullah_Basfar_192kbps", "عبد الله بصفر"},
            {"Ahmed_ibn_Ali_al-Ajamy_128kbps_ketaballah.net", "أحمد بن علي العجمي"},
            {"Hani_Rifai_192kbps", "هاني الرفاعي"},
            {"Hudhaify_128kbps", "علي الحذيفي"},
            {"Ibrahim_Akhdar_32kbps", "إبراهيم الأخضر"},
            {"Mohammad_al_Tablaway_128kbps", "محمد محمود الطبلاوي"},
            {"Muhammad_Ayyoub_128kbps", "محمد أيوب"},
            {"Muhammad_Jibreel_128kbps", "محمد جبريل"},
            {"Mustafa_Ismail_48kbps", "مصطفى إسماعيل"},
            {"Nasser_Alqatami_128kbps", "ناصر القطامي"},
            {"Yasser_Ad-Dussary_128kbps", "ياسر الدوسري"},
            {"Salah_Al_Budair_128kbps", "صلاح البدير"},
            {"Fares_Abbad_64kbps", "فارس عباد"},
            {"Ayman_Sowaid_64kbps", "أيمن سويد"},
            {"Khaalid_Abdullaah_al-Qahtaanee_192kbps", "خالد القحطاني"},
            {"Karim_Mansoori_40kbps", "كريم منصوري"},
            {"Khalefa_Al-Tunaiji_64kbps", "خليفة الطنيجي"},
            {"Akram_AlAlaqimy_128kbps", "أكرم العلاقمي"},
            {"Ali_Jaber_64kbps", "علي جابر"},
            {"Ali_Hajjaj_AlSuesy_128kbps", "علي حجاج السويسي"},
            {"Mahmoud_Ali_Al_Banna_32kbps", "محمود علي البنا"},
            {"Nabil_Rifa3i_48kbps", "نبيل الرفاعي"},
            {"Sahl_Yassin_128kbps", "سهل ياسين"},
            {"Yaser_Salamah_128kbps", "ياسر سلامة"},
            {"Aziz_Alili_128kbps", "عزيز عليلي"},
            {"Muhsin_Al_Qasim_192kbps", "عبد المحسن القاسم"},
            {"Abdullaah_3awwaad_Al-Juhaynee_128kbps", "عبد الله عواد الجهني"},
            {"Abdullah_Matroud_128kbps", "عبد الله المطرود"},
        };
        QList<EveryayahReciter> out;
        // Folder names are plain ASCII, so Latin-1 reads them exactly. The Arabic names are
        // multi-byte and need the UTF-8 reading.
        for (const auto& [id, name] : table) out.append({QString::fromLatin1(id), QString::fromUtf8(name)});
        return out;
    }();
    return rows;
}

// Walks the rows in table order and returns a copy. The comparison is case-sensitive, so
// "alafasy_128kbps" finds nothing.
std::optional<EveryayahReciter> everyayahReciterFor(const QString& folder) {
    for (const EveryayahReciter& r : everyayahReciters())
        if (r.id == folder) return r;
    return std::nullopt;
}

QUrl everyayahAyahUrl(const QString& folder, int surah, int verse) {
    // Both numbers are padded to three digits and joined: surah 2, verse 5 gives "002005.mp3".
    // Padding never shortens a number, so the name has six digits only while both stay within 0 to
    // 999.
    const QString file = QStringLiteral("%1%2.mp3").arg(surah, 3, 10, QLatin1Char('0')).arg(verse, 3, 10, QLatin1Char('0'));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(tavrel::build::kRecitationAyahHost));
    // Built encoded, so that a folder holding "/" or ".." stays one segment.
    const QByteArray path = "/data/" + QUrl::toPercentEncoding(folder) + '/' + file.toLatin1();
    // The path is already percent-encoded. Strict mode takes it as it stands, while the default
    // mode would encode the percent signs again and turn "%2F" into "%252F".
    url.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    return url;
}

}  // namespace app
