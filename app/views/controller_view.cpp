#include "views/controller_view.h"

ControllerView::ControllerView(QObject* parent) : QObject(parent) {}

void ControllerView::setController(SessionController* controller) {
    if (_controller == controller)
        return;
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
    _controller = controller;
    if (_controller)
        _follow(_controller);
    _update();
    emit controllerChanged();
}
