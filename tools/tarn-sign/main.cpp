// tarn-sign: key pairs, signed envelopes and update-service answers for LeafTarn releases.

#include "kit/BundleSeal.h"
#include "kit/Sha256.h"
#include "kit/UpdateManifest.h"
#include "platform/SaveFile.h"
#include "tools/signing/EnvelopeSigner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char *usage = R"(Usage:
  tarn-sign keygen PRIVATE.pem
      Makes a P-256 key pair, writes the private key to a new file (mode 600) and prints
      the public key (Base64 of its DER SubjectPublicKeyInfo, 124 characters).
  tarn-sign public-key PRIVATE.pem
      Prints the public key of a private key.
  tarn-sign sign PRIVATE.pem [FILE]
      Prints the signed envelope of FILE's bytes (standard input without FILE).
  tarn-sign manifest --package FILE --version V --url URL [--build B] [--product CODE]
                     [--platform P] [--bundle-id ID] [--minimum-system S]
                     [--notes TEXT | --notes-file FILE] [--file-name NAME]
      Prints the manifest of a release package, with its size and SHA-256.
  tarn-sign seal PRIVATE.pem BUNDLE
      Seals a bundle folder: writes BUNDLE/CodeSignature, the signed listing of every
      folder, file and link in it.
  tarn-sign answer PRIVATE.pem [MANIFEST.json]
      Prints the update service's answer offering the release of MANIFEST.json, its manifest
      checked and signed; without MANIFEST.json the answer that no update is available.
)";

// Thrown for errors the user can act on. main() prints the message and exits with 2; an empty
// message stands for a wrong call and prints the usage text instead.
struct Failure {
    QString message;
};

// Writes by length rather than up to a zero byte, so the output is exactly the bytes that the
// command returned.
void print(const QByteArray &text)
{
    fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

// The path "-" means standard input, for keys and manifests as well as for the data to sign.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    const bool opened =
        path == "-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened)
        throw Failure{"cannot read " + path + ": " + file.errorString()};
    return file.readAll();
}

EnvelopeSigner signerFrom(const QString &path)
{
    const auto signer = EnvelopeSigner::fromPem(readFile(path));
    if (!signer)
        throw Failure{path + " holds no P-256 private key"};
    return *signer;
}

void writeNewPrivateFile(const QString &path, const QByteArray &bytes)
{
    // O_EXCL makes the call fail if the path exists, so an earlier key is never overwritten. The
    // mode is given at creation, so the file is at no time readable by others.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        throw Failure{"cannot create " + path + " (it must not exist yet)"};
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close() stands first so that the descriptor is closed even after a failed or short write;
    // its own error counts as a failed write too.
    if (::close(fd) != 0 || !written)
        throw Failure{"cannot write " + path};
}

// Options of the form --name value.
QHash<QString, QString> options(const QStringList &args)
{
    QHash<QString, QString> result;
    // Arguments are taken in pairs: for "--version 1.4 --url" the second pass starts at index 2,
    // finds no value at 3 and fails. A value may itself begin with "--", and a repeated option
    // keeps its last value.
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (!args[i].startsWith("--") || i + 1 >= args.size())
            throw Failure{"unexpected argument " + args[i]};
        result.insert(args[i].mid(2), args[i + 1]);
    }
    return result;
}

// Checks that the option is present, not that its value has content: an empty value passes.
QString required(const QHash<QString, QString> &opts, const QString &name)
{
    if (!opts.contains(name))
        throw Failure{"--" + name + " is missing"};
    return opts.value(name);
}

// Builds the manifest as indented JSON from the options and the package file. Nothing is signed
// here; answer() does that with the finished file.
QByteArray manifest(const QStringList &args)
{
    const auto opts = options(args);
    static const QStringList known{"package", "version",    "url",       "build",
                                   "product", "platform",   "bundle-id", "minimum-system",
                                   "notes",   "notes-file", "file-name"};
    // Unknown names are refused, so that a misspelt option is reported instead of being silently
    // left out of the manifest.
    for (const QString &name : opts.keys()) {
        if (!known.contains(name))
            throw Failure{"unknown option --" + name};
    }
    const QString package = required(opts, "package");
    const auto digest = Sha256::hashFile(package);
    if (!digest)
        throw Failure{"cannot read " + package};

    UpdateManifest m;
    m.v = 1;
    m.product = opts.value("product", "LEAF");
    m.platform = opts.value("platform", UpdateManifest::platformName);
    m.version = required(opts, "version");
    m.build = opts.value("build");
    // Set only when the option is given, so that otherwise the field keeps the value
    // UpdateManifest starts with; the same goes for minimumSystem.
    if (opts.contains("bundle-id"))
        m.bundleId = opts.value("bundle-id");
    if (opts.contains("minimum-system"))
        m.minimumSystem = opts.value("minimum-system");
    // Strict mode keeps Qt from repairing a malformed address, so the mistake is reported here and
    // does not reach the manifest.
    m.url = QUrl(required(opts, "url"), QUrl::StrictMode);
    if (!m.url.isValid())
        throw Failure{"--url is no valid URL"};
    m.fileName = opts.value("file-name", QFileInfo(package).fileName());
    m.size = QFileInfo(package).size();
    m.sha256 = hexStrings(*digest).join(QString());
    // When both are given, --notes-file wins over --notes.
    m.notes = opts.contains("notes-file") ? QString::fromUtf8(readFile(opts.value("notes-file")))
                                          : opts.value("notes");
    m.published = double(QDateTime::currentSecsSinceEpoch());
    return QJsonDocument(m.toJson()).toJson(QJsonDocument::Indented);
}

// run() guarantees exactly two arguments, the key and the bundle. The listing is complete before
// the seal file is opened for writing, so a bundle that cannot be listed is left untouched.
QByteArray seal(const QStringList &args)
{
    const EnvelopeSigner signer = signerFrom(args[0]);
    QString reason;
    const auto listing = BundleSeal::listing(args[1], &reason);
    if (!listing)
        throw Failure{args[1] + " cannot be sealed: " + reason};
    QSaveFile file(QDir(args[1]).filePath(BundleSeal::fileName));
    // commit() is checked as well, since a write error may show only when the file is completed.
    if (!SaveFile::openForWriting(file) || file.write(signer.envelope(*listing).toLatin1()) < 0 ||
        !file.commit())
        throw Failure{"cannot write the seal: " + file.errorString()};
    // An empty result makes main() print nothing on success.
    return {};
}

QByteArray answer(const QStringList &args)
{
    if (args.isEmpty() || args.size() > 2)
        throw Failure{"answer takes PRIVATE.pem and at most one manifest"};
    // The key is loaded before the two cases part, so an unreadable key fails even when no update
    // is offered.
    const EnvelopeSigner signer = signerFrom(args[0]);
    if (args.size() == 1)
        return R"({"available":false})"
               "\n";
    const QByteArray payload = readFile(args[1]);
    QString error;
    // The decoded manifest is used only as a check. The envelope carries the bytes of the file as
    // they were read, not a newly written form of them.
    if (!UpdateManifest::decode(payload, &error))
        throw Failure{args[1] + " is no valid manifest: " + error};
    const QJsonObject body{{"available", true}, {"manifest", signer.envelope(payload)}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact) + "\n";
}

// Picks the command by name and number of arguments and returns what is to be printed. A call that
// matches none, including one without arguments, where command is empty, falls through to the
// usage text.
QByteArray run(const QStringList &args)
{
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    if (command == "keygen" && rest.size() == 1) {
        const EnvelopeSigner signer = EnvelopeSigner::generate();
        // The file is written before the public key is returned, so a public key is printed only
        // when its private key has been stored.
        writeNewPrivateFile(rest[0], signer.privateKeyPem());
        return signer.publicKeyBase64().toLatin1() + "\n";
    }
    if (command == "public-key" && rest.size() == 1)
        return signerFrom(rest[0]).publicKeyBase64().toLatin1() + "\n";
    if (command == "sign" && (rest.size() == 1 || rest.size() == 2))
        return signerFrom(rest[0]).envelope(readFile(rest.value(1, "-"))).toLatin1() + "\n";
    if (command == "manifest")
        return manifest(rest);
    if (command == "seal" && rest.size() == 2)
        return seal(rest);
    if (command == "answer")
        return answer(rest);
    throw Failure{};
}

} // namespace

// Exits with 0 on success, 2 for a Failure and 1 for other standard exceptions, such as those
// EnvelopeSigner throws. Output is printed only after run() has returned, so a failed command
// leaves stdout empty.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        print(run(app.arguments().mid(1)));
        return 0;
    } catch (const Failure &failure) {
        if (failure.message.isEmpty()) {
            fputs(usage, stderr);
        } else {
            QTextStream(stderr) << "tarn-sign: " << failure.message << '\n';
        }
        return 2;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "tarn-sign: " << e.what() << '\n';
        return 1;
    }
}
