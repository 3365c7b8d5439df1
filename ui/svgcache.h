#pragma once
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace nimbra::ui {

// Every SVG is parsed once and each (size, device pixel ratio) rendering is cached, so
// repeated pictures (icon frames, faces, button frames) cost nothing after the first use.
QPixmap svgPixmap(const QString& resource, QSize logicalSize, qreal devicePixelRatio);

// Natural size of an SVG in logical pixels (its width and height attributes).
QSize svgNaturalSize(const QString& resource);

// A window icon drawn from vectors at the sizes window systems ask for.
QIcon svgIcon(const QString& resource);

} // namespace nimbra::ui
