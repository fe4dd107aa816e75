/*
 * Reads both keys through one JsonDecoder; result() then discards the half-filled answer if either
 * read failed.
 */
#include "kit/UpdateAnswer.h"

#include "kit/JsonDecoder.h"

std::optional<UpdateAnswer> UpdateAnswer::decode(const QByteArray &json, QString *error)
{
    JsonDecoder d(json);
    UpdateAnswer answer;
    answer.available = d.boolean("available");
    answer.manifest = d.optionalString("manifest");
    return d.result(answer, error);
}
