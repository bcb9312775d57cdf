#pragma once

#include "core/db_error.h"
#include "core/message_box.h"
#include "rules/refusal.h"

#include <exception>
#include <utility>

// The one boundary at which a failure that no handler caught ends the action: the
// standard error box shows the driver's message (a refusal of the database worded for
// the user, as it stands), a `Refused` shows its own error boxes, and the program goes on. Every slot
// that reaches the database runs inside it.
namespace app {

template <class F>
void guarded(F&& action) {
    try {
        std::forward<F>(action)();
    } catch (const Refused& refused) {
        msg::errors(refused.texts());
    } catch (const DbError& e) {
        msg::standardError(e.shownText());
    } catch (const std::exception& e) {
        msg::standardError(QString::fromLocal8Bit(e.what()));
    }
}

// A slot body wrapped in the boundary, for QObject::connect:
//   connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
template <class F>
auto slot(F&& body) {
    return [body = std::forward<F>(body)](auto&&...) { guarded(body); };
}

}  // namespace app
