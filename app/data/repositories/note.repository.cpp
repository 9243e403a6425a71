/*
 * Sends each note operation as one REST request and turns the JSON answer into models. The four
 * methods share only the client pointer and the two path helpers. Each copies that pointer before
 * its await and touches no member afterwards, so the code following the answer does not depend on
 * the repository still existing.
 */
#include "app/data/repositories/note.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/data/models/json_records.h"
#include "app/infrastructure/helpers/response_envelope.h"

namespace app {

namespace {

QString notesPath() { return path({QStringLiteral("v2"), QStringLiteral("note")}); }
QString notePath(qint64 id) { return path({QStringLiteral("v2"), QStringLiteral("note"), QString::number(id)}); }

}  // namespace

QCoro::Task<QList<NoteModel>> NoteRepository::loadNotes() {
    HttpHelper* http = http_;
    auto request = http->get(notesPath());
    const QJsonValue body = co_await std::move(request);
    // One element that is not an object fails the whole list instead of being skipped.
    co_return objectsOrThrow<ParsingException, NoteModel>(body, &NoteModel::fromJson, QStringLiteral("expected a JSON list, got "),
                                                          QStringLiteral("expected a note object, got "));
}

QCoro::Task<NoteModel> NoteRepository::createNote(NoteModel note) {
    HttpHelper* http = http_;
    HttpOptions options;
    options.body = note.toJson();
    auto request = http->post(notesPath(), options);
    const QJsonValue body = co_await std::move(request);
    co_return NoteModel::fromJson(asJsonMap(body));
}

QCoro::Task<NoteModel> NoteRepository::updateNote(NoteModel note) {
    HttpHelper* http = http_;
    // An update sends the body built by updateJson, not the toJson body that createNote posts. The
    // id travels in the path.
    const QJsonValue json = note.updateJson();
    auto request = http->patch(notePath(note.id.value_or(0)), json);
    const QJsonValue body = co_await std::move(request);
    co_return NoteModel::fromJson(asJsonMap(body));
}

QCoro::Task<> NoteRepository::deleteNote(qint64 id) {
    HttpHelper* http = http_;
    auto request = http->del(notePath(id));
    co_await std::move(request);
}

}  // namespace app
