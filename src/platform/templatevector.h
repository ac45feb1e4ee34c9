// Templates as vector drawings: SVG text and PDF pages, one path per face in
// the unit square's coordinates scaled to the template's size (x = U * Width,
// y = (1 - V) * Height), so that they scale without loss.
#pragma once

#include <QImage>
#include <QString>

#include <string>

#include "document/templateoptions.h"

class OBJFile;

// The SVG document: the background, then a group per piece (the selection's
// last, so its lines lie on top) of paths filled as the options say.
std::string TemplateSvgText(const OBJFile& doc, const TemplateOptions& options, const QImage& background);

// Both write through a complete new file; throw ImageFileError.
void SaveTemplateSvg(const OBJFile& doc, const TemplateOptions& options, const QString& path,
                     const QImage& background);
void SaveTemplatePdf(const OBJFile& doc, const TemplateOptions& options, const QString& path,
                     const QImage& background);
