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
/// The file a lossily decoded path stands for, its bytes whole. A program
/// that read a name's bytes as UTF-8 shows each byte that is not as U+FFFD
/// (GTK's file chooser does, and Qt's own decoding), and such a path names
/// no file. Each component that holds U+FFFD and is not itself on disk is
/// taken to be the one entry of its folder that reads the same when decoded
/// so. The path as it is when it names a file, is relative, or when no
/// single entry matches (two names may read the same).
[[nodiscard]] QString matchingOnDisk(const QString &path);
/// The local file a "file:" URL names, its bytes kept whole (drops and the
/// desktop's file dialogs give URLs, whose percent escapes carry any byte).
[[nodiscard]] QString fromUrl(const QUrl &url);

} // namespace glimpsehold::FileNames
