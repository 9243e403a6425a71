/*
 * Builds the fixed catalogue of set-up pages, one entry per game, and turns an entry into a
 * starting choice that can be saved and read back. Data runs from the catalogue through fromSpec,
 * which fills in the defaults, to load, which lays the stored fields over them. Saving goes the
 * other way and writes a choice under the id of its entry. Ids, option keys and option values
 * therefore serve as storage keys as well as lookups: renaming one cuts it off from what was
 * stored before. The catalogue is the only shared state here, and it never changes once built.
 */
#include "app/presentation/games/setup/game_setup_options.h"

#include "app/data/services/game_preferences.service.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace app {

namespace {

// Takes colours as 0xAARRGGBB. fromRgba keeps the top byte as alpha, so each literal needs its
// leading FF to be opaque: 0xFFFFD166 gives alpha 255, red 255, green 209, blue 102, while
// 0x00FFD166 would be fully transparent.
ArcadePalette palette(QRgb accent, QRgb shade, QRgb glow) {
    return {QColor::fromRgba(accent), QColor::fromRgba(shade), QColor::fromRgba(glow)};
}

// Entries are filled by position in the member order of GameSetupSpec: id, title, tagline, steps,
// options, showDifficulty, default difficulty, palette. Adding or moving a member there means
// changing each entry here. Ids must stay unique, because GameSetupSpec::of stops at the first
// match.
QList<GameSetupSpec> buildSpecs() {
    // The default must be one of the item values, since fromSpec copies it without checking. The
    // values are what gets stored, so a label can be reworded freely, but renaming "rows" makes
    // load drop an earlier saved "rows" and use the default.
    const SetupChoice matrixMode{QStringLiteral("matrix_mode"),
                                 QStringLiteral("طريقة اللعب"),
                                 QStringLiteral("«صفوف» لوحة كاملة داخل ميزانية حركات، و«حركة واحدة» لغز مبادلة واحدة"),
                                 {{QStringLiteral("rows"), QStringLiteral("صفوف")}, {QStringLiteral("square"), QStringLiteral("حركة واحدة")}},
                                 QStringLiteral("rows")};
    return {
        {"crossword", QStringLiteral("الكلمات المتقاطعة"), QStringLiteral("من الكلمة القرآنية إلى جذرها، بالتقاطع"),
         {QStringLiteral("اختر خانة فارغة في الشبكة، ثم اضغط الحرف الذي تريد وضعه فيها."),
          QStringLiteral("كل تعريف يشير إلى جذر واحد؛ الجذور تتقاطع فتتشارك في حروفها."),
          QStringLiteral("أكمل الشبكة كلها قبل نفاد الوقت.")},
         {}, true, GameDifficulty::easy, palette(0xFFFFD166, 0xFFC28A1E, 0xFFE8B23F)},
        {"word_wheel", QStringLiteral("دائرة الجذور"), QStringLiteral("صِل ثلاثة حروف لتكوّن جذرًا قبل انتهاء الوقت"),
         {QStringLiteral("مرّر إصبعك على ثلاثة حروف في العجلة لتكوّن جذرًا."),
          QStringLiteral("كل جذر صحيح يُضاف إلى رصيدك، والجذور المتتالية ترفع قيمة النقاط."),
          QStringLiteral("ابلغ العدد المطلوب، وما بعده وقت إضافي كل جذر فيه ربح صافٍ.")},
         {}, true, GameDifficulty::easy, palette(0xFF9D8CFF, 0xFF6C4FE0, 0xFF7C5CFF)},
        {"root_grid", QStringLiteral("شبكة الجذور"), QStringLiteral("تتبّع ثلاثة حروف متجاورة لتصطاد الجذور"),
         {QStringLiteral("اسحب إصبعك بين ثلاثة حروف متجاورة — أفقيًا أو رأسيًا أو قطريًا."),
          QStringLiteral("إن كوّنت جذرًا حقيقيًا حُسب لك؛ وإن لم يكن جذرًا خسرت نقاطًا وانقطع التتابع."),
          QStringLiteral("اجمع العدد المطلوب من الجذور قبل انتهاء الوقت.")},
         {}, true, GameDifficulty::easy, palette(0xFF52E0B8, 0xFF1E8F73, 0xFF33C79E)},
        {"letter_matrix", QStringLiteral("مصفوفة الحروف"), QStringLiteral("بدّل الحروف حتى يصبح كل صفٍّ جذرًا صحيحًا"),
         {QStringLiteral("اضغط حرفًا ثم حرفًا آخر ليتبادلا موضعيهما."),
          QStringLiteral("في نمط «صفوف» تفوز حين يصير كل صف جذرًا، داخل عدد الحركات المسموح."),
          QStringLiteral("في نمط «حركة واحدة» تكفي مبادلة واحدة ليصير كل صف وكل عمود جذرًا.")},
         {matrixMode}, true, GameDifficulty::easy, palette(0xFF4FD8EB, 0xFF2286C9, 0xFF33B8E8)},
        {"root_builder", QStringLiteral("ركّب الجذور"), QStringLiteral("ابنِ الجذر من الحروف، ثم تعرّف إلى معناه"),
         {QStringLiteral("اضغط ثلاثة حروف من الصينية لتملأ الخانات الثلاث."),
          QStringLiteral("إن كوّنت جذرًا حقيقيًا حُسب لك وظهر معناه القصير."),
          QStringLiteral("ابنِ العدد المطلوب من الجذور قبل انتهاء الوقت.")},
         {}, true, GameDifficulty::easy, palette(0xFFC79BFF, 0xFF7E45C9, 0xFFA06AE8)},
        {"letter_cards", QStringLiteral("بطاقات الحروف"), QStringLiteral("ضع ثلاث بطاقات تكوّن جذرًا وأفرغ الكومة"),
         {QStringLiteral("اختر ثلاث بطاقات من يدك تكوّن جذرًا حقيقيًا."),
          QStringLiteral("البطاقات الموضوعة تُستبدل من الكومة، فتصغر الكومة مع كل جذر."),
          QStringLiteral("إن لم يبقَ في يدك جذر ممكن فاطلب يدًا جديدة — وثمنها بطاقات من الكومة.")},
         {}, true, GameDifficulty::easy, palette(0xFFFFB067, 0xFFC9702A, 0xFFE8913F)},
        {"anagram", QStringLiteral("لعبة التقليب"), QStringLiteral("خمّن كم جذرًا تخبّئه الحروف، ثم اعثر عليها كلها"),
         {QStringLiteral("قبل أن تبدأ، خمّن كم جذرًا يمكن تكوينه من هذه الحروف: ٣ أو ٤ أو ٥ أو ٦."),
          QStringLiteral("اضغط الحروف بترتيب ما لتقدّم تقليبًا؛ وكل ترتيب يذكره المعجم يُحسب مرة."),
          QStringLiteral("العدد الحقيقي يبقى مخفيًا: لا خانات فارغة ولا عدّاد لما تبقّى."),
          QStringLiteral("تنتهي الجولة عند آخر جذر ممكن — وإن أصبت التخمين فلك نقاط إضافية.")},
         {}, false, GameDifficulty::easy, palette(0xFFFF8FA3, 0xFFC13E5B, 0xFFE85D7A)},
        {"letter_swap", QStringLiteral("الحرف المتغيّر"), QStringLiteral("حرفان ثابتان وحرف يتبدّل — كم جذرًا تجد؟"),
         {QStringLiteral("أمامك نمط فيه خانة فارغة وحرفان ثابتان."),
          QStringLiteral("اختر من لوحة الحروف ما يملأ الخانة فيصير النمط جذرًا حقيقيًا."),
          QStringLiteral("اجمع العدد المطلوب من الجذور قبل انتهاء الوقت.")},
         {}, true, GameDifficulty::easy, palette(0xFF7BD3F7, 0xFF2C6FA8, 0xFF4A9FD8)},
        {"root_seek", QStringLiteral("جد الجذر"), QStringLiteral("الجذر ومعناه أمامك — اعثر عليه داخل الشبكة"),
         {QStringLiteral("الجذر المطلوب ومعناه مكتوبان فوق اللوحة."),
          QStringLiteral("اسحب إصبعك على حروفه متجاورة داخل الشبكة، بالترتيب."),
          QStringLiteral("كل جذر تجده يفتح لوحة جديدة، حتى ينتهي الوقت أو تنتهي الجذور.")},
         {}, true, GameDifficulty::easy, palette(0xFFA8E063, 0xFF4E8C24, 0xFF7CBF3F)},
        {"memory_pairs", QStringLiteral("لعبة الذاكرة"), QStringLiteral("اقلب البطاقات وطابِق كل جذر بقرينه"),
         {QStringLiteral("اقلب بطاقتين في كل محاولة."), QStringLiteral("إن حملتا الجذر نفسه بقيتا مكشوفتين وظهر معنى الجذر عليهما."),
          QStringLiteral("اكشف اللوحة كلها بأقل عدد من المحاولات.")},
         {}, true, GameDifficulty::easy, palette(0xFFE0A9F5, 0xFF8B3FB8, 0xFFB265D8)},
        {"odd_one_out", QStringLiteral("العنصر المختلف"), QStringLiteral("جذور تجمعها علاقة واحدة — إلّا واحدًا منها"),
         {QStringLiteral("أمامك عدة جذور تربط بينها علاقة واحدة لم تُذكر."), QStringLiteral("اضغط الجذر الذي لا ينتمي إلى المجموعة."),
          QStringLiteral("بعد كل إجابة تظهر العلاقة، ثم تنتقل إلى السؤال التالي.")},
         {}, true, GameDifficulty::easy, palette(0xFFFFC46B, 0xFFB86E12, 0xFFE09A33)},
        {"quranic_sort", QStringLiteral("ورد في القرآن؟"), QStringLiteral("وزّع الجذور بين ما ورد في القرآن وما لم يرد"),
         {QStringLiteral("يظهر جذر واحد في كل مرة."), QStringLiteral("ضعه في صندوق «ورد في القرآن» أو «لم يرد»."),
          QStringLiteral("بعد كل بطاقة يظهر الجواب الصحيح ومعنى الجذر.")},
         {}, true, GameDifficulty::easy, palette(0xFF5FC9C4, 0xFF1F7A78, 0xFF3FA9A5)},
    };
}

}  // namespace

// Compares exactly, including case, and looks at values, not labels. An option without items
// accepts nothing.
bool SetupChoice::hasValue(const QString& value) const {
    return std::any_of(items.cbegin(), items.cend(), [&](const SetupChoiceItem& i) { return i.value == value; });
}

const QList<GameSetupSpec>& GameSetupSpec::all() {
    // Built on the first call and kept until the program ends; the language makes this
    // initialisation thread-safe. Being const, the list never reallocates, so the pointers handed
    // out by of() stay valid.
    static const QList<GameSetupSpec> specs = buildSpecs();
    return specs;
}

// The result points into the shared list, so the caller must not delete it and must test for null
// before use.
const GameSetupSpec* GameSetupSpec::of(const QString& gameId) {
    for (const GameSetupSpec& spec : all())
        if (spec.id == gameId) return &spec;
    return nullptr;
}

// Player count and meaning question keep their member defaults, 1 and false. For letter_matrix the
// values become {matrix_mode: rows}; a game without options gets an empty map.
GameSetupResult GameSetupResult::fromSpec(const GameSetupSpec& spec) {
    GameSetupResult r;
    r.difficulty = spec.defaultDifficulty;
    for (const SetupChoice& option : spec.options) r.values.insert(option.key, option.defaultValue);
    return r;
}

// An unset field keeps its old value, while a set one replaces it even when it holds false or an
// empty map.
GameSetupResult GameSetupResult::copyWith(const Changes& changes) const {
    GameSetupResult r = *this;
    if (changes.difficulty) r.difficulty = *changes.difficulty;
    if (changes.playerCount) r.playerCount = *changes.playerCount;
    if (changes.askMeaning) r.askMeaning = *changes.askMeaning;
    // The map is replaced whole, not merged. To change one option, pass a copy of the current map
    // with that key altered, or the other choices are lost.
    if (changes.values) r.values = *changes.values;
    return r;
}

GameSetupResult GameSetupStore::load(const GameSetupSpec& spec) {
    // Starting from complete defaults lets each later step overwrite only what it can use, so
    // every return path gives a playable choice.
    GameSetupResult r = GameSetupResult::fromSpec(spec);
    const GamePreferencesService prefs = GamePreferencesService::app();
    if (!prefs.isOpen()) return r;
    try {
        QStringList optionKeys;
        for (const SetupChoice& option : spec.options) optionKeys << option.key;
        const StoredGameSetup stored = prefs.setup(spec.id, optionKeys);
        // A stored name that matches no difficulty gives no value here, and the game's own default
        // stays.
        if (const auto d = gameDifficultyByName(stored.difficulty.value_or(QString()))) r.difficulty = *d;
        // Clamped while still 64-bit, before narrowing to int, so a huge number cannot wrap into a
        // wrong count: 0 becomes 1, 9 becomes 4, and a missing value becomes 1.
        r.playerCount = int(std::clamp<qint64>(stored.players.value_or(1), 1, 4));
        if (stored.askMeaning) r.askMeaning = *stored.askMeaning;
        // Only keys the game still declares, with values it still offers, are taken over. A stored
        // matrix_mode of "square" replaces "rows", but an unlisted value is skipped. If a key
        // occurs twice, the last valid entry wins.
        for (const SetupChoice& option : spec.options)
            for (const auto& [key, value] : stored.options)
                if (key == option.key && option.hasValue(value)) r.values.insert(option.key, value);
    } catch (...) {
        // A store that cannot be read leaves the defaults.
    }
    return r;
}

// Both arguments are taken by value because a coroutine copies them into its own frame, so they
// outlive the caller's objects. The body awaits nothing, so the write runs on the calling thread.
QCoro::Task<> GameSetupStore::save(GameSetupSpec spec, GameSetupResult result) {
    GamePreferencesService prefs = GamePreferencesService::app();
    if (!prefs.isOpen()) co_return;
    // The difficulty goes in as a name, which load turns back through gameDifficultyByName, so the
    // two functions must agree on the names.
    StoredGameSetup stored{gameDifficultyName(result.difficulty), result.playerCount, result.askMeaning, {}};
    // Walks the declared options, not the result's map, so keys foreign to the game are not
    // written. An option without a value is left out, and load then supplies its default.
    for (const SetupChoice& option : spec.options)
        if (result.values.contains(option.key)) stored.options.append({option.key, result.values.value(option.key)});
    try {
        prefs.storeSetup(spec.id, stored);
    } catch (...) {
        // A failing write ends the save; the round starts all the same.
    }
    co_return;
}

}  // namespace app
