# Runs one floor-plan check on tiny trees in WORK: a clean tree passes; each planted bad file fails
# naming the file and the rule; the check's list mode prints the violation as a table line, the
# table with that line passes, and the same line fails once the bad file is gone.
#   cmake -DCHECK=<cmake/check_x.cmake> -DTABLE=<its table> -DCASE=<layers|doors|...> -DWORK=<dir> -P ...

foreach(var CHECK TABLE CASE WORK)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
cmake_policy(VERSION 3.25)

set(clean "${WORK}/clean")
set(tree "${WORK}/tree")
file(REMOVE_RECURSE "${WORK}")

# The check's rules without the real tree's known lines.
file(READ "${TABLE}" tableText)
string(REGEX REPLACE "\nknown [^\n]*" "" rules "\n${tableText}")
file(WRITE "${WORK}/rules.table" "${rules}\n")

# The clean tree: one file of every floor, features meeting through doors.
function(put path)
  # One line an argument, and "|" breaks a line too.
  string(REPLACE ";" "\n" text "${ARGN}")
  string(REPLACE "|" "\n" text "${text}")
  file(WRITE "${clean}/${path}" "${text}\n")
endfunction()
put(app/main.cpp "#include \"app/composition/app_initialization.h\"")
put(app/composition/app_initialization.h "#pragma once" "#include \"app/presentation/alpha/alpha.screen.h\""
    "#include \"app/presentation/beta/widgets/beta_card.widget.h\"" "#include \"app/data/services/alpha.service.h\"")
put(app/presentation/alpha/alpha.open.h "#pragma once" "#include \"app/data/services/alpha.service.h\""
    "// The service opens the OfflineDatabase and asks the AlphaRepository: a comment names them freely.")
put(app/presentation/alpha/alpha.screen.h "#pragma once" "#include \"app/presentation/beta/beta.open.h\""
    "#include \"app/presentation/beta/beta.tab.h\"" "#include \"app/presentation/shared/root_name.widget.h\""
    "#include \"app/infrastructure/widgets/layout_verbs.h\"")
put(app/presentation/beta/beta.open.h "#pragma once")
put(app/presentation/beta/beta.tab.h "#pragma once" "#include \"app/presentation/beta/widgets/beta_card.widget.h\"")
put(app/presentation/beta/widgets/beta_card.widget.h "#pragma once" "#include \"app/presentation/alpha/alpha.open.h\"")
put(app/presentation/shared/root_name.widget.h "#pragma once" "#include \"app/data/models/root.model.h\"")
put(app/presentation/shared/coaching/coach.tour.cpp "#include \"app/presentation/shared/root_name.widget.h\"")
put(app/data/services/alpha.service.h "#pragma once" "#include \"app/data/repositories/alpha.repository.h\""
    "#include \"app/data/offline/offline_database.h\"" "#include \"app/infrastructure/helpers/storage_provider.h\"")
put(app/data/repositories/alpha.repository.h "#pragma once" "#include \"app/data/offline/offline_database.h\""
    "#include \"app/data/models/root.model.h\"" "class OfflineDatabase;" "class AlphaRepository {" "};"
    "struct AlphaRow { int id = 0; };")
put(app/data/offline/offline_database.h "#pragma once" "#include \"app/infrastructure/utils/digits.h\""
    "class OfflineDatabase final : public QObject {" "};")
put(app/data/models/root.model.h "#pragma once" "#include \"app/infrastructure/utils/digits.h\"")
put(app/infrastructure/utils/digits.h "#pragma once")
put(app/infrastructure/helpers/storage_provider.h "#pragma once")
put(platform/views/view.h "#pragma once" "#include \"platform/async/detach.h\"")
# The one-way homes hold their own patterns.
if(CASE STREQUAL "one_way")
  put(app/infrastructure/utils/digits.cpp "constexpr char16_t kArabicZero = 0x0660;")
  put(app/infrastructure/widgets/layout_verbs.cpp "auto* area = new QScrollArea(parent);")
  put(app/infrastructure/widgets/app.sheet.cpp "QCoro::Task<QVariant> task = nav.showDialog(build, dop);")
endif()
# A long file that is still under the limit.
string(REPEAT "// a line\n" 700 longText)
file(WRITE "${clean}/app/presentation/alpha/alpha.screen.cpp" "#include \"app/presentation/alpha/alpha.screen.h\"\n${longText}")
# Every file a one-way row names as its piece.
string(REGEX MATCHALL "\nrow [^ \n]+ [^ \n]+" homes "${rules}")
foreach(home IN LISTS homes)
  string(REGEX REPLACE "^\nrow [^ ]+ " "" home "${home}")
  if(NOT EXISTS "${clean}/${home}")
    file(WRITE "${clean}/${home}" "\n")
  endif()
endforeach()

function(run_check root table out rc)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${root} -DTABLE=${table} ${ARGN} -P "${CHECK}"
                  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE result)
  # CMake wraps long messages: phrases are matched with each run of spaces and breaks as one space.
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${stdout}${stderr}")
  set(${out} "${flat}" PARENT_SCOPE)
  set(${out}_raw "${stdout}" PARENT_SCOPE)
  set(${rc} "${result}" PARENT_SCOPE)
endfunction()

run_check("${clean}" "${WORK}/rules.table" out rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "no violations")
  message(FATAL_ERROR "the clean tree fails the check (${rc}):\n${out}")
endif()
if(CASE STREQUAL "file_size" AND NOT out MATCHES "701 app/presentation/alpha/alpha.screen.cpp")
  message(FATAL_ERROR "the clean tree's long file is not listed:\n${out}")
endif()

# A row the check does not know, or a one-way row whose piece is not there, is a table fault.
file(WRITE "${WORK}/unknown.table" "${rules}\nbogus row\n")
run_check("${clean}" "${WORK}/unknown.table" out rc)
if(rc EQUAL 0 OR NOT out MATCHES "unknown row 'bogus row'")
  message(FATAL_ERROR "a table with an unknown row should fail (${rc}):\n${out}")
endif()
if(CASE STREQUAL "one_way")
  file(WRITE "${WORK}/missing.table" "${rules}\nrow stray app/infrastructure/utils/stray.cpp stray\n")
  run_check("${clean}" "${WORK}/missing.table" out rc)
  if(rc EQUAL 0 OR NOT out MATCHES "row stray names app/infrastructure/utils/stray.cpp")
    message(FATAL_ERROR "a row whose piece is missing should fail (${rc}):\n${out}")
  endif()
endif()

# A tree with nothing to judge fails, so that a wrong folder never writes an empty table; a
# relative ROOT is taken from where the check runs.
file(MAKE_DIRECTORY "${WORK}/empty")
file(COPY_FILE "${WORK}/rules.table" "${WORK}/empty.table")
run_check("${WORK}/empty" "${WORK}/empty.table" out rc -DWRITE=1)
file(READ "${WORK}/rules.table" rulesBefore)
file(READ "${WORK}/empty.table" rulesAfter)
if(rc EQUAL 0 OR NOT rulesAfter STREQUAL rulesBefore)
  message(FATAL_ERROR "a tree with no sources should fail and write nothing (${rc}):\n${out}")
endif()
file(RELATIVE_PATH cleanFromHere "${CMAKE_CURRENT_BINARY_DIR}" "${clean}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${cleanFromHere} -DTABLE=${WORK}/rules.table -P "${CHECK}"
                WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT rc EQUAL 0 OR NOT "${o}${e}" MATCHES "no violations")
  message(FATAL_ERROR "a relative ROOT should judge the same tree (${rc}):\n${o}${e}")
endif()

set(planted 0)
# plant(<case> <file> <content, lines split by |> <the violation the check must name> [copies])
function(plant case path content expected)
  if(NOT case STREQUAL CASE)
    return()
  endif()
  set(copies 1)
  if(ARGC GREATER 4)
    set(copies "${ARGV4}")
  endif()
  math(EXPR n "${planted} + 1")
  set(planted ${n} PARENT_SCOPE)
  file(REMOVE_RECURSE "${tree}")
  file(COPY "${clean}/" DESTINATION "${tree}")
  if(content MATCHES "^LINES:([0-9]+)$")
    string(REPEAT "// a line\n" ${CMAKE_MATCH_1} text)
  else()
    string(REPLACE "|" "\n" text "${content}")
    string(APPEND text "\n")
  endif()
  file(WRITE "${tree}/${path}" "${text}")

  run_check("${tree}" "${WORK}/rules.table" out rc)
  string(FIND "${out}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "planted ${path}: the check should fail naming '${expected}' (${rc}):\n${out}")
  endif()

  # The list mode prints it as table lines, once a copy.
  run_check("${tree}" "${WORK}/rules.table" out rc -DLIST=1)
  set(listed "${out_raw}")
  string(REPLACE ";" "," flat "${listed}")
  string(REPLACE "\n" ";" flat "${flat}")
  list(FILTER flat INCLUDE REGEX "^known ")
  set(seen 0)
  foreach(line IN LISTS flat)
    if(line STREQUAL "known ${expected}")
      math(EXPR seen "${seen} + 1")
    endif()
  endforeach()
  if(NOT rc EQUAL 0 OR NOT seen EQUAL copies)
    message(FATAL_ERROR "planted ${path}: list mode should print 'known ${expected}' ${copies} time(s), printed it ${seen} time(s) (${rc}):\n${listed}")
  endif()

  # Listed, it passes; listed once too few, it fails; written in by the write mode, it passes.
  file(WRITE "${WORK}/listed.table" "${rules}\n${listed}")
  run_check("${tree}" "${WORK}/listed.table" out rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "planted ${path}: the table lists it, yet the check fails:\n${out}")
  endif()
  if(copies GREATER 1)
    string(REPLACE "known ${expected}\n" "" fewer "${listed}")
    file(WRITE "${WORK}/fewer.table" "${rules}\nknown ${expected}\n${fewer}")
    run_check("${tree}" "${WORK}/fewer.table" out rc)
    if(rc EQUAL 0)
      message(FATAL_ERROR "planted ${path}: ${copies} copies pass with one listed:\n${out}")
    endif()
  endif()
  file(COPY_FILE "${WORK}/rules.table" "${WORK}/written.table")
  run_check("${tree}" "${WORK}/written.table" out rc -DWRITE=1)
  run_check("${tree}" "${WORK}/written.table" out rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "planted ${path}: the written table fails:\n${out}")
  endif()

  # Gone from the tree, its line fails until it is taken out.
  run_check("${clean}" "${WORK}/listed.table" out rc)
  string(FIND "${out}" "known ${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1 OR NOT out MATCHES "no longer occur")
    message(FATAL_ERROR "planted ${path}: a listed line that no longer occurs should fail (${rc}):\n${out}")
  endif()
endfunction()

set(model app/data/models/bad.model.h)
set(widget app/presentation/alpha/bad.widget.cpp)
plant(layers ${model} "#include \"app/data/services/alpha.service.h\"" "rank ${model} app/data/services/alpha.service.h")
plant(layers ${widget} "#include \"app/composition/app_initialization.h\"" "rank ${widget} app/composition/app_initialization.h")
plant(layers app/presentation/shared/bad.widget.h "#include \"app/presentation/alpha/alpha.open.h\""
      "rank app/presentation/shared/bad.widget.h app/presentation/alpha/alpha.open.h")
plant(layers app/data/repositories/bad.repository.cpp "#include \"app/data/services/alpha.service.h\""
      "rank app/data/repositories/bad.repository.cpp app/data/services/alpha.service.h")
plant(layers platform/views/bad.cpp "#include \"app/infrastructure/utils/digits.h\""
      "below-app platform/views/bad.cpp app/infrastructure/utils/digits.h")
plant(layers platform/views/bad.cpp "#include \"engine/channels/channel.h\"" "platform-above platform/views/bad.cpp engine/channels/channel.h")
plant(layers app/data/services/bad.service.cpp "#include \"plugins/links/links.h\""
      "plugin app/data/services/bad.service.cpp plugins/links/links.h")

plant(doors ${widget} "#include \"app/presentation/beta/widgets/beta_card.widget.h\""
      "door ${widget} app/presentation/beta/widgets/beta_card.widget.h")
plant(doors ${widget} "#include \"app/presentation/beta/beta.open.h\"|#include \"app/presentation/beta/beta_parts.h\""
      "door ${widget} app/presentation/beta/beta_parts.h")
plant(doors app/presentation/shared/coaching/bad.tour.cpp "#include \"app/presentation/beta/beta.open.h\""
      "closed app/presentation/shared/coaching/bad.tour.cpp app/presentation/beta/beta.open.h")
plant(doors app/presentation/shared/bad.widget.cpp "#include \"app/presentation/beta/beta.tab.h\""
      "closed app/presentation/shared/bad.widget.cpp app/presentation/beta/beta.tab.h")

plant(floor_skips ${widget} "#include \"app/data/repositories/alpha.repository.h\""
      "repository ${widget} app/data/repositories/alpha.repository.h")
plant(floor_skips app/presentation/shared/bad.widget.h "#include \"app/data/offline/offline_database.h\""
      "store app/presentation/shared/bad.widget.h app/data/offline/offline_database.h")
plant(floor_skips ${widget} "#include \"app/infrastructure/helpers/storage_provider.h\""
      "key-store ${widget} app/infrastructure/helpers/storage_provider.h")
# A type of the store or a repository named without its include: declared ahead, or reached
# through a service header that includes it (a plain type beside the repository is no repository).
plant(floor_skips ${widget} "#include \"app/data/services/alpha.service.h\"|auto db = std::make_shared<OfflineDatabase>();"
      "store-name ${widget} OfflineDatabase")
plant(floor_skips app/presentation/alpha/bad.widget.h "class AlphaRepository;|AlphaRow row;|std::shared_ptr<AlphaRepository> repo_;"
      "repository-name app/presentation/alpha/bad.widget.h AlphaRepository")

plant(one_way ${widget} "void detach(QCoro::Task<> task) {}" "detach ${widget}")
plant(one_way ${widget} "connect(b, &B::clicked, this, [this] { QCoro::Task<> t = share(); });|if (on) QCoro::Task<> t = save();|void f() {|    QCoro::Task<> t = load();|    co_await std::move(t);|}" "dropped-task ${widget}" 2)
plant(one_way ${widget} "auto* a = new QScrollArea(this);|auto* b = new QScrollArea(this);" "scroll-area ${widget}" 2)
plant(one_way ${widget} "constexpr int kPages = 604;" "page-count ${widget}")
plant(one_way ${widget} "if (n >= 3 && n <= 10) return few;" "count-phrase ${widget}")
plant(one_way ${widget} "class SectionDivider : public QWidget {};" "divider-class ${widget}")
plant(one_way ${widget} "return QStringLiteral(\"%1:%2\").arg(m).arg(s);" "colon-pair ${widget}")
plant(one_way ${widget} "QTimer::singleShot(250, this, [] {});" "timed-call ${widget}")
plant(one_way platform/views/bad.cpp "auto* fade = new QVariantAnimation(this);" "animation platform/views/bad.cpp")
plant(one_way ${widget} "auto shown = nav->showDialog(build, options);|nav.showBottomSheet(build, sheet);" "direct-sheet ${widget}" 2)

plant(file_size ${widget} "LINES:1001" "too-long ${widget}")

plant(file_names app/presentation/alpha/BadScreen.cpp "" "stem app/presentation/alpha/BadScreen.cpp")
plant(file_names app/presentation/alpha/bad.screen.logic.extra.cpp "" "stem app/presentation/alpha/bad.screen.logic.extra.cpp")
plant(file_names app/presentation/alpha/bad.helper.cpp "" "role app/presentation/alpha/bad.helper.cpp")
plant(file_names app/presentation/alpha/bad_sheet.h "" "underscore-role app/presentation/alpha/bad_sheet.h")

if(planted EQUAL 0)
  message(FATAL_ERROR "no planted cases for ${CASE}")
endif()
message(STATUS "${CASE}: the clean tree passes and ${planted} planted violation(s) fail")
