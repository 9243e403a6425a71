#pragma once
// REST access to the user's notes under "/v2/note": the list, create, update and delete. The
// answers are plain JSON (no envelope). Throws what the REST client throws, and
// ParsingException for an answer of the wrong shape.

#include "app/data/models/note.model.h"

#include <QList>

#include <QCoro/QCoroTask>

namespace app {

class HttpHelper;

class NoteRepository {
public:
    explicit NoteRepository(HttpHelper* http) : http_(http) {}
    virtual ~NoteRepository() = default;

    // GET "/v2/note": a JSON array of note objects, in the service's order.
    virtual QCoro::Task<QList<NoteModel>> loadNotes();
    // POST "/v2/note" with the note's create body; the created note.
    virtual QCoro::Task<NoteModel> createNote(NoteModel note);
    // PATCH "/v2/note/{id}" with {"content": {...}}; the updated note.
    virtual QCoro::Task<NoteModel> updateNote(NoteModel note);
    // DELETE "/v2/note/{id}"; the answer is not read.
    virtual QCoro::Task<> deleteNote(qint64 id);

private:
    HttpHelper* http_;
};

}  // namespace app
