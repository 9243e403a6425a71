/*
 * Builds the two mark buttons and the definitions loader for the shared flip card, opens the card
 * from the source widget and waits until it closes. The callbacks hold the controller weakly and
 * lock it at the moment of use, so a card left open does not keep the controller alive. When no
 * controller is registered, nothing opens.
 */
#include "app/presentation/practice/review/review_flip.overlay.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/practice/review/review.controller.h"
#include "app/presentation/practice/review/review_root_tile.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "platform/registry/registry.h"

namespace app {

namespace {
constexpr QRgb kBackFrom = 0xFF10403B;

// A free coroutine: the loader's std::function may go before a fetch it started ends.
QCoro::Task<Result<QList<RootDefinitionModel>>> definitionsVia(std::weak_ptr<ReviewController> weak, QString root) {
    // The locked pointer stays in the coroutine frame, so the controller lives until this fetch
    // has ended. If it is already gone the result is an empty list, not an error.
    auto c = weak.lock();
    if (!c) co_return QList<RootDefinitionModel>{};
    QCoro::Task<Result<QList<RootDefinitionModel>>> loading = c->definitionsFor(root);
    Result<QList<RootDefinitionModel>> out = co_await std::move(loading);
    co_return out;
}
}  // namespace

QCoro::Task<> openReviewFlip(QString root, QWidget* source) {
    std::shared_ptr<ReviewController> controller =
        platform::Registry::instance().isRegistered<ReviewController>() ? platform::Registry::instance().findShared<ReviewController>()
                                                                         : nullptr;
    if (!controller) co_return;
    std::weak_ptr<ReviewController> weak = controller;
    RootFlipActionsBuilder actions = [weak, root](std::function<void()> close) {
        QList<RootFlipCardAction> out;
        auto c = weak.lock();
        // Read when the card asks for its buttons; a root already marked gets its review button in
        // amber.
        const bool marked = c && c->isNeedsReview(root);
        out << RootFlipCardAction{QStringLiteral("check"), QStringLiteral("أعرف"), std::nullopt, [weak, root, close] {
                                      if (auto c = weak.lock()) c->markKnown(root);
                                      close();
                                  }};
        out << RootFlipCardAction{QStringLiteral("rotate-ccw"), QStringLiteral("أحتاج مراجعة"),
                                  marked ? std::optional<QColor>(argb(kReviewAmber)) : std::nullopt, [weak, root, close] {
                                      if (auto c = weak.lock()) c->markNeedsReview(root);
                                      close();
                                  }};
        return out;
    };
    RootDefinitionsLoader loader = [weak](QString r) { return definitionsVia(weak, std::move(r)); };
    // Without this reset the suspended coroutine would own the controller for as long as the card
    // is open.
    controller.reset();
    QCoro::Task<> card = openRootFlipCard(argb(kReviewGreen), actions, loader, source, root,
                                          RootFlipGradient{argb(kBackFrom), argb(kReviewGreen)});
    co_await std::move(card);
}

}  // namespace app
