#pragma once
// The bridge from the deck's keyboard to the card view on the current page: each card view
// registers under its index, and the deck asks whichever view holds the index.

#include <QHash>
#include <QPointer>
#include <QObject>

namespace app {

// What a card view answers to the deck's keys.
class FlashcardKeyTarget {
public:
    virtual ~FlashcardKeyTarget() = default;
    // True when the press was used by the card (a part or letter shown, or the card still
    // loading); false when the deck should move on.
    virtual bool revealNextFromKeys() = 0;
    // Rates only a loaded card whose parts are all shown; true when it did.
    virtual bool rateFromKeys(bool remembered) = 0;
};

class FlashcardKeys {
public:
    void registerView(int index, FlashcardKeyTarget* view) { views_.insert(index, view); }
    // Removes the entry only when it still names this view, so that a newer view of the same
    // index is never unregistered by an older one.
    void unregisterView(int index, FlashcardKeyTarget* view) {
        auto it = views_.find(index);
        if (it != views_.end() && it.value() == view) views_.erase(it);
    }
    FlashcardKeyTarget* viewAt(int index) const { return views_.value(index, nullptr); }
    int size() const { return int(views_.size()); }

    bool revealNext(int index) {
        FlashcardKeyTarget* v = viewAt(index);
        return v ? v->revealNextFromKeys() : false;
    }
    bool rate(int index, bool remembered) {
        FlashcardKeyTarget* v = viewAt(index);
        return v ? v->rateFromKeys(remembered) : false;
    }

private:
    QHash<int, FlashcardKeyTarget*> views_;
};

}  // namespace app
