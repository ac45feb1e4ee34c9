// The template: the wireframe alone on white, at the size of a display area,
// as a pattern to paint a texture on. Shared by the window and the CLI.
#pragma once

#include <QImage>
#include <QString>

class OBJFile;

// A Format_RGB32 picture of width x height, white, with the document drawn
// onto the rectangle (0, 0, width, height) by the view's own mapping: visible
// groups only, the selected one red, nothing else of the window. A null
// image when either side is not positive or the memory is not there.
QImage RenderTemplate(const OBJFile& doc, int width, int height);

// Renders and writes the template to path, the format chosen by its
// extension; an existing file is replaced only by a complete one. Throws
// ImageFileError, with a message for the user, when it cannot be written.
void SaveTemplate(const OBJFile& doc, int width, int height, const QString& path);
