// render_page: draws one mushaf page from the Quran database and the page fonts to a PNG.
//   render_page <data-dir> <page> <out.png> [width]
// A check by eye of the shipped data; the app has its own renderer.

#include <sqlite3.h>

#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cstdio>
#include <vector>

namespace {

// One row of page_v4. first and last are an inclusive range of word ids, and SQLite reads a NULL
// integer column as 0, so first <= 0 marks a line without words.
struct Line {
  QString type;
  bool centered = false;
  int first = 0, last = 0, surah = 0;
};

// SQLite owns the returned bytes and may free them at the next step or finalize, so they are
// copied into a QString here. A NULL column gives a null QString.
QString columnText(sqlite3_stmt* st, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return p ? QString::fromUtf8(p) : QString();
}

// The words' glyphs, each word a run of glyphs placed right to left.
struct WordGlyphs {
  // glyphs and advances run in parallel, and both advances and width are in pixels of the font
  // that shaped them, so a word must be drawn with that same font.
  QList<quint32> glyphs;
  QList<QPointF> advances;
  qreal width = 0;
};

WordGlyphs shape(const QRawFont& font, const QString& code) {
  WordGlyphs w;
  w.glyphs = font.glyphIndexesForString(code);
  w.advances = font.advancesForGlyphIndexes(w.glyphs);
  for (const QPointF& a : w.advances) w.width += a.x();
  return w;
}

// right is the word's right edge. A glyph is positioned by its left end, so each advance is
// subtracted before the position is stored: advances 10 and 6 from right = 100 give x = 90, then
// 84.
void drawRightToLeft(QPainter& p, const QRawFont& font, const WordGlyphs& w, qreal right, qreal baseline) {
  QGlyphRun run;
  run.setRawFont(font);
  QList<QPointF> positions;
  qreal x = right;
  for (const QPointF& a : w.advances) {
    x -= a.x();
    positions.append(QPointF(x, baseline));
  }
  run.setGlyphIndexes(w.glyphs);
  run.setPositions(positions);
  p.drawGlyphRun(QPointF(0, 0), run);
}

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen while QGuiApplication is constructed, so the variable must be
  // set before that. A value already set by the caller is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: render_page <data-dir> <page> <out.png> [width]\n");
    return 2;
  }
  const QString dataDir = args[1];
  const int page = args[2].toInt();
  const int width = args.size() > 4 ? args[4].toInt() : 900;
  const int height = width * 16 / 10;

  sqlite3* db = nullptr;
  if (sqlite3_open_v2((dataDir + "/assets/data/quran-v4.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                      nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open the database\n");
    return 1;
  }
  std::vector<Line> lines;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT line_type, is_centered, first_word_id, last_word_id, surah_number FROM page_v4 "
                     "WHERE page_number = ? ORDER BY line_number",
                     -1, &st, nullptr);
  sqlite3_bind_int(st, 1, page);
  while (sqlite3_step(st) == SQLITE_ROW)
    lines.push_back({columnText(st, 0), sqlite3_column_int(st, 1) == 1, sqlite3_column_int(st, 2),
                     sqlite3_column_int(st, 3), sqlite3_column_int(st, 4)});
  sqlite3_finalize(st);
  if (lines.empty()) {
    std::fprintf(stderr, "no lines for page %d\n", page);
    return 1;
  }
  QHash<int, QString> codes;
  sqlite3_prepare_v2(db, "SELECT w.id, w.code_v4 FROM word w WHERE w.id BETWEEN ? AND ?", -1, &st, nullptr);
  int firstWord = 0, lastWord = 0;
  for (const Line& l : lines)
    if (l.first > 0) {
      if (!firstWord) firstWord = l.first;
      lastWord = l.last;
    }
  sqlite3_bind_int(st, 1, firstWord);
  sqlite3_bind_int(st, 2, lastWord);
  while (sqlite3_step(st) == SQLITE_ROW) codes.insert(sqlite3_column_int(st, 0), columnText(st, 1));
  sqlite3_finalize(st);
  QHash<int, QString> ligatures;
  sqlite3_prepare_v2(db, "SELECT id, ligature FROM chapter", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) ligatures.insert(sqlite3_column_int(st, 0), columnText(st, 1));
  sqlite3_finalize(st);
  sqlite3_close(db);

  // At width 900 the height is 1440, the margin 54, the text width 792 and each of the 15 line
  // slots 88.8 high.
  const qreal margin = width * 0.06;
  const qreal textWidth = width - 2 * margin;
  const qreal lineHeight = (height - 2 * margin) / 15.0;
  const QString fonts = dataDir + "/assets/fonts/";
  // Size the page font so that the fullest line fills the text width.
  const QRawFont probe(fonts + QString("qpc-v4/p%1.ttf").arg(page), 100);
  if (!probe.isValid()) {
    std::fprintf(stderr, "cannot load the page font\n");
    return 1;
  }
  // Pages whose lines are all centred (the first two) are set in a narrower block.
  qreal widest = 0, widestCentered = 0;
  for (const Line& l : lines) {
    if (l.first <= 0) continue;
    qreal w = 0;
    // Widths are measured at 100 pixels without gaps between words. An id with no code shapes an
    // empty string and adds nothing.
    for (int id = l.first; id <= l.last; ++id) w += shape(probe, codes.value(id)).width;
    (l.centered ? widestCentered : widest) = std::max(l.centered ? widestCentered : widest, w);
  }
  // Widths scale with the pixel size, so a widest line of 1980 at 100 pixels in a text width of
  // 792 gives 100 * 792 * 0.97 / 1980 = 38.8. The remaining 3% is left for the gaps between words.
  const qreal pixelSize = widest > 0 ? 100 * textWidth * 0.97 / widest : 100 * textWidth * 0.7 / widestCentered;
  // The cap keeps short lines, which would allow a very large font, from outgrowing their slot in
  // height.
  const QRawFont pageFont(fonts + QString("qpc-v4/p%1.ttf").arg(page), std::min(pixelSize, lineHeight * 1.1));
  const QRawFont names(fonts + "SurahNamesV4.ttf", lineHeight * 0.8);
  const QRawFont common(fonts + "QuranCommon.ttf", lineHeight * 0.75);

  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0xFF, 0xFB, 0xF0));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x1A, 0x1A, 0x1A));
  // A page with fewer than 15 lines is centred vertically: 8 lines start 3.5 line heights below
  // the margin.
  const qreal top = margin + (15 - int(lines.size())) * lineHeight / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const qreal baseline = top + lineHeight * (i + 0.72);
    if (l.type == "surah_name" || l.type == "basmallah") {
      const QRawFont& font = l.type == "surah_name" ? names : common;
      const WordGlyphs w = shape(font, l.type == "surah_name" ? ligatures.value(l.surah) : QString(QChar(0xFDFD)));
      p.drawRect(QRectF(margin, top + lineHeight * i + 2, textWidth, lineHeight - 4));
      // Half the word's width past the middle is its right edge, which centres it in the frame.
      drawRightToLeft(p, font, w, width / 2.0 + w.width / 2, baseline);
      continue;
    }
    std::vector<WordGlyphs> words;
    qreal total = 0;
    for (int id = l.first; id <= l.last; ++id) {
      words.push_back(shape(pageFont, codes.value(id)));
      total += words.back().width;
    }
    // A single word has no gap to stretch, and the division by words.size() - 1 below would be by
    // zero, so it is centred instead.
    const bool justify = !l.centered && words.size() > 1;
    // With a text width of 792 and nine words totalling 752, the 40 pixels left over make eight
    // gaps of 5. Centred lines take a fixed gap of 5% of the font size.
    const qreal gap = justify ? (textWidth - total) / (words.size() - 1) : pageFont.pixelSize() * 0.05;
    qreal right = justify ? margin + textWidth : width / 2.0 + (total + gap * (words.size() - 1)) / 2;
    for (const WordGlyphs& w : words) {
      drawRightToLeft(p, pageFont, w, right, baseline);
      right -= w.width + gap;
    }
  }
  p.end();
  if (!image.save(args[3])) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(args[3]));
    return 1;
  }
  return 0;
}
