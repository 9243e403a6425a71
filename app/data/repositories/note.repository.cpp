#include "app/data/repositories/note.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"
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
    if (!body.isArray()) throw ParsingException(QStringLiteral("expected a JSON list, got ") + json::typeName(body));
    QList<NoteModel> notes;
    for (const QJsonValue& item : body.toArray()) {
        if (!item.isObject()) throw ParsingException(QStringLiteral("expected a note object, got ") + json::typeName(item));
        notes.append(NoteModel::fromJson(item.toObject()));
    }
    co_return notes;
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
