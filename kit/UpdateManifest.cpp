/*
 * Converts a release description between JSON and a struct and words its version for display.
 * decode() and toJson() use the same keys, so a new field has to be added to both.
 */
#include "kit/UpdateManifest.h"

#include "kit/JsonDecoder.h"

QString UpdateManifest::label() const
{
    return label(version, build);
}

// Also serves the running version, which has no manifest. The update manager stores this text to
// remember which release it has announced, so another format would announce a known release once
// more.
QString UpdateManifest::label(const QString &version, const QString &build)
{
    return build.isEmpty() ? version : version + " (" + build + ")";
}

std::optional<UpdateManifest> UpdateManifest::decode(const QByteArray &json, QString *error)
{
    JsonDecoder d(json);
    UpdateManifest m;
    m.v = d.int64("v");
    m.product = d.string("product");
    m.platform = d.string("platform");
    m.version = d.string("version");
    m.build = d.string("build");
    m.bundleId = d.optionalString("bundleId");
    m.minimumSystem = d.optionalString("minimumSystem");
    m.url = d.url("url");
    m.fileName = d.string("fileName");
    m.size = d.int64("size");
    m.sha256 = d.string("sha256");
    m.notes = d.string("notes");
    m.published = d.number("published");
    // The reads above run without checks in between; result() decides at the end whether m is
    // returned.
    return d.result(m, error);
}

QJsonObject UpdateManifest::toJson() const
{
    QJsonObject o{{"v", v},
                  {"product", product},
                  {"platform", platform},
                  {"version", version},
                  {"build", build},
                  {"url", url.toString(QUrl::FullyEncoded)},
                  {"fileName", fileName},
                  {"size", size},
                  {"sha256", sha256},
                  {"notes", notes},
                  {"published", published}};
    // Tests presence, not content: an identifier that is set but empty is still written.
    if (bundleId)
        o.insert("bundleId", *bundleId);
    if (minimumSystem)
        o.insert("minimumSystem", *minimumSystem);
    return o;
}
