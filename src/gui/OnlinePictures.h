#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The pictures of the information windows that are drawn rather than
// shipped as files.
namespace OnlinePictures {

// The program's icon at the given size.
QPixmap AppIcon(int size);
// The maker's logo: white lettering on black.
QPixmap Logo(QSize size);
// The about window's hidden picture: a cat.
QPixmap Cat(QSize size);
// The feedback choices: a smiling and a frowning face.
QPixmap LikeFace(int size);
QPixmap DislikeFace(int size);
// Small command pictures.
QIcon Arrow();
QIcon Close();
QIcon Tick();
QIcon Copy();

} // namespace OnlinePictures
