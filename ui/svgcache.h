#pragma once
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <initializer_list>

namespace nimbra::ui {

// Every SVG is parsed once and each (size, device pixel ratio) rendering is cached, so
// repeated pictures (icon frames, faces, button frames) cost nothing after the first use.
QPixmap svgPixmap(const QString& resource, QSize logicalSize, qreal devicePixelRatio);

// Natural size of an SVG in logical pixels (its width and height attributes).
QSize svgNaturalSize(const QString& resource);

// A window icon drawn from vectors. The default sizes keep the animated menu icon cheap to
// hand to the window system ten times a second; the application icon asks for more.
QIcon svgIcon(const QString& resource, std::initializer_list<int> sizes = {16, 32});

} // namespace nimbra::ui
