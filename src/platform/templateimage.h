// The template: the wireframe alone, as a pattern to paint a texture on, drawn
// by the options given. Shared by the window and the CLI.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "document/templateoptions.h"

class OBJFile;

// The options' Width x Height picture: Format_RGB32 on an opaque background,
// Format_ARGB32 on a transparent one. Without fill, antialiasing or wider
// lines it is the view's wireframe drawn by the canvas: the groups in order,
// later ones over earlier ones, except that U = 1 and V = 0 land on the last
// column and row. Otherwise the fills go under all lines, and the selection's
// lines over the others'. background: the picture stretched over the whole
// template for TemplateBackground::Image (a null one gives white). A null
// image when the options are out of range or the memory is not there.
QImage RenderTemplate(const OBJFile& doc, const TemplateOptions& options, const QImage& background = {});

// The part `region` of that picture (clipped to it), at the same scale: the
// options dialog shows a corner of a template of any size this way.
QImage RenderTemplatePart(const OBJFile& doc, const TemplateOptions& options, const QRect& region,
                          const QImage& background = {});

// Whether the file named can hold a transparent background: SVG, PDF, and
// pictures in PNG, TIFF or TGA.
bool TemplateKeepsTransparency(const QString& path);
// What a file that cannot hold one lacks, as a clause.
QString TransparencyNeeds();

// Why the file named cannot hold a template drawn by these options, as a whole
// sentence for the user ("Cannot save ..."), or empty when it can.
QString TemplateRefusal(const TemplateOptions& options, const QString& path);

// Writes the template to path: ".svg" and ".pdf" (either letter case) as
// vector drawings with one path per face, in the unit square's coordinates
// scaled to the size; any other name as a picture in the format of its
// extension. An existing file is replaced only by a complete one. Throws
// ImageFileError, with a message for the user, when it cannot be written.
void SaveTemplate(const OBJFile& doc, const TemplateOptions& options, const QString& path,
                  const QImage& background = {});
