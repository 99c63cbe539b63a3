#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace glimpsehold::FileNames {

/// A path for the file name bytes `bytes`, kept whole. Valid UTF-8 reads as
/// itself (what QFile::decodeName gives); each byte that is not part of
/// valid UTF-8 (a name made under another encoding) becomes one of the
/// lone surrogates U+DC80 to U+DCFF, as Python's "surrogateescape" does, so
/// encoded() gives back exactly these bytes. QFile::decodeName would turn
/// them into U+FFFD and such a file could never be opened again.
[[nodiscard]] QString decoded(const QByteArray &bytes);
/// The bytes of a path made by decoded(), or of any ordinary path.
[[nodiscard]] QByteArray encoded(const QString &path);
/// The same path as a person reads it: escaped bytes shown as U+FFFD.
[[nodiscard]] QString displayed(const QString &path);
/// The local file a "file:" URL names, its bytes kept whole (drops and the
/// desktop's file dialogs give URLs, whose percent escapes carry any byte).
[[nodiscard]] QString fromUrl(const QUrl &url);

} // namespace glimpsehold::FileNames
