#pragma once

class QWidget;

// The widget that floating messages and dialogs cover: the application's root view when there is one,
// else the top-level window of the given widget.
QWidget *overlayHost(QWidget *widget);
