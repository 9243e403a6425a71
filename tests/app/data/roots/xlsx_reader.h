/*
 * Turns a workbook on disk into a Sheet whose cells the tests can look up by name. ZipFile loads
 * the whole file, indexes it from its central directory, and unpacks a member when asked.
 * readSheet takes two members from it: the shared strings first, since cells refer to them by
 * index, then sheet1.xml, walked once from start to end. A worksheet that is absent or cannot be
 * unpacked gives nullopt, while absent shared strings leave an empty table.
 */
#pragma once
// Reads back an .xlsx file as the zip it is (zlib inflates each member), for the export tests:
// the sheet's cells by name ("A1") with their shared strings resolved, its right-to-left flag
// and column widths, and any member's raw text.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QString>
#include <QXmlStreamReader>

#include <zlib.h>

#include <optional>

namespace xlsx_testing {

class ZipFile {
public:
    // The fixed part of the end record is 22 bytes, so the search starts at the last place it can
    // begin and moves back past an archive comment. A file that cannot be opened leaves no bytes,
    // the loop does not run, and isValid is false.
    explicit ZipFile(const QString& path) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) bytes_ = f.readAll();
        // The end-of-central-directory record: signature 0x06054b50, searched from the end.
        for (qsizetype i = bytes_.size() - 22; i >= 0; --i)
            if (u32(i) == 0x06054b50u) {
                const quint32 count = u16(i + 10), offset = u32(i + 16);
                qsizetype p = offset;
                for (quint32 n = 0; n < count && u32(p) == 0x02014b50u; ++n) {
                    const quint32 nameLen = u16(p + 28), extraLen = u16(p + 30), commentLen = u16(p + 32);
                    // Keeps the offset of the member's local header. The next entry begins after
                    // the 46 fixed bytes and the three variable fields: 61 bytes on for
                    // "xl/workbook.xml" with no extra field or comment.
                    entries_.insert(QString::fromUtf8(bytes_.mid(p + 46, nameLen)), u32(p + 42));
                    p += 46 + nameLen + extraLen + commentLen;
                }
                break;
            }
    }
    bool isValid() const { return !entries_.isEmpty(); }
    QStringList names() const { return entries_.keys(); }

    std::optional<QByteArray> read(const QString& name) const {
        if (!entries_.contains(name)) return std::nullopt;
        const qsizetype h = entries_.value(name);
        if (u32(h) != 0x04034b50u) return std::nullopt;
        const quint32 method = u16(h + 8), nameLen = u16(h + 26), extraLen = u16(h + 28);
        // Sizes from the central directory would be safer with data descriptors; inflate until
        // the stream ends instead.
        const qsizetype start = h + 30 + nameLen + extraLen;
        if (method == 0) return bytes_.mid(start, u32(h + 18));
        if (method != 8) return std::nullopt;
        z_stream z{};
        // Negative window bits mean a raw deflate stream, as zip members have no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes_.constData() + start));
        z.avail_in = uInt(bytes_.size() - start);
        QByteArray out;
        char buffer[16384];
        int rc = Z_OK;
        // Each pass adds up to 16384 bytes: a 40000-byte member comes as 16384, 16384 and 7232. A
        // stream cut short ends the loop with an error code, so its partial output is dropped.
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        }
        inflateEnd(&z);
        return rc == Z_STREAM_END ? std::optional<QByteArray>(out) : std::nullopt;
    }

private:
    // Zip numbers are little-endian: bytes 50 4b 03 04 read as 0x04034b50 through u32. The quint8
    // casts keep bytes from 0x80 up from being sign-extended.
    quint32 u16(qsizetype i) const { return quint8(bytes_[i]) | (quint8(bytes_[i + 1]) << 8); }
    quint32 u32(qsizetype i) const { return u16(i) | (u16(i + 2) << 16); }
    QByteArray bytes_;
    QMap<QString, quint32> entries_;
};

struct Sheet {
    QHash<QString, QString> cells;        // "A1" -> text
    QHash<QString, int> styles;           // "A1" -> style index
    bool rightToLeft = false;
    QMap<int, double> widths;             // 1-based column -> width
    QString text(const char* cell) const { return cells.value(QLatin1String(cell)); }
};

inline std::optional<Sheet> readSheet(const QString& path) {
    ZipFile zip(path);
    const auto sheetXml = zip.read(QStringLiteral("xl/worksheets/sheet1.xml"));
    if (!sheetXml) return std::nullopt;
    QStringList shared;
    if (const auto sst = zip.read(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(*sst);
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            // A string may be split into several formatted runs, each with its own t, so the text
            // is gathered until the si closes.
            if (x.isStartElement() && x.name() == QLatin1String("si")) inSi = true, current.clear();
            else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) current += x.readElementText();
            else if (x.isEndElement() && x.name() == QLatin1String("si")) inSi = false, shared << current;
        }
    }
    Sheet sheet;
    QXmlStreamReader x(*sheetXml);
    // Set at each c and used by the v or t inside it, which carry neither the cell's name nor its
    // type.
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("sheetView")) sheet.rightToLeft = a.value("rightToLeft") == QLatin1String("1");
        // One col can span several columns: min 2 and max 4 gives three entries of the same width.
        if (x.name() == QLatin1String("col"))
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c) sheet.widths.insert(c, a.value("width").toDouble());
        if (x.name() == QLatin1String("c")) {
            ref = a.value("r").toString();
            type = a.value("t").toString();
            sheet.styles.insert(ref, a.value("s").toInt());
        }
        if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            sheet.cells.insert(ref, type == QLatin1String("s") ? shared.value(v.toInt()) : v);
        }
        if (x.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) sheet.cells.insert(ref, x.readElementText());
    }
    return sheet;
}

}  // namespace xlsx_testing
