#pragma once
// What the benchmarks in tools/ share: running a task to its end outside the event loop's owner,
// the median, a figure reported against its reference of the same run, a stopwatch and the
// process memory.

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace bench {

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject* target) { target->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

template <typename T>
T run(QCoro::Task<T> task) {
    std::optional<T> out;
    std::exception_ptr error;
    auto wrapper = [](QCoro::Task<T> t, std::optional<T>& o, std::exception_ptr& err) -> QCoro::Task<> {
        try {
            o.emplace(co_await std::move(t));
        } catch (...) {
            err = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper(std::move(task), out, error));
    if (error) std::rethrow_exception(error);
    return std::move(*out);
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A figure against its reference measured in the same run: min, median and max of each, and the
// ratio of the medians.
inline void reportRatio(const char* name, const std::vector<double>& v, const char* refName,
                        const std::vector<double>& ref) {
    if (v.empty() || ref.empty()) return;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const auto [rlo, rhi] = std::minmax_element(ref.begin(), ref.end());
    std::printf("%-22s %7.2f ms (min %.2f, max %.2f)  vs %-18s %7.2f ms (min %.2f, max %.2f)  ratio %.2f\n", name,
                median(v), *lo, *hi, refName, median(ref), *rlo, *rhi, median(v) / std::max(1e-6, median(ref)));
}

inline double msOf(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

inline long rssKiB() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace bench
