#pragma once
// An insertion-ordered set of root keys: the roots a letter game accepts (the pool's three-letter
// keys in frequency order) and the solutions of a deal (in the order they were found).

#include <QSet>
#include <QString>
#include <QStringList>

namespace app {

class RootSet {
public:
    RootSet() = default;
    explicit RootSet(const QStringList& roots) {
        for (const QString& r : roots) insert(r);
    }
    // False when the root was there already.
    bool insert(const QString& root) {
        if (members_.contains(root)) return false;
        members_.insert(root);
        order_.append(root);
        return true;
    }
    bool contains(const QString& root) const { return members_.contains(root); }
    int size() const { return int(order_.size()); }
    bool isEmpty() const { return order_.isEmpty(); }
    const QStringList& ordered() const { return order_; }
    QStringList::const_iterator begin() const { return order_.cbegin(); }
    QStringList::const_iterator end() const { return order_.cend(); }
    bool operator==(const RootSet& o) const { return order_ == o.order_; }

private:
    QStringList order_;
    QSet<QString> members_;
};

// The one-letter strings of a word (one UTF-16 unit each).
inline QStringList lettersOf(const QString& word) {
    QStringList out;
    out.reserve(word.size());
    for (QChar c : word) out.append(QString(c));
    return out;
}

}  // namespace app
