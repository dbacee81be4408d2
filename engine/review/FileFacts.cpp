// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/FileFacts.h"

#include "cache/DatastoreBase.h"

#include <dorvane/codec.h>

#include <QFile>

#include <sys/stat.h>

namespace Reviewing {

// The path is turned into bytes by QFile::encodeName before stat. The facts are written only after
// stat succeeds, so a failure leaves them unchanged. The time is st_mtim converted by
// Datastore::fileTimeOf.
bool readAttributes(const QString& path, FileFacts& facts) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return false;
    }
    facts.path = path;
    facts.fileSize = static_cast<std::uint64_t>(status.st_size);
    facts.modified = Datastore::fileTimeOf(status.st_mtim);
    return true;
}

// Only width, height and typeText are set, and the hash and file attributes stay as they were.
void takeInformation(const GflFileInformation& info, FileFacts& facts) {
    facts.width = info.width;
    facts.height = info.height;
    // formatName is a fixed field that need not be terminated.
    facts.typeText = QString::fromLatin1(
        info.formatName, static_cast<qsizetype>(qstrnlen(info.formatName, sizeof info.formatName)));
}

bool readImageInformation(const QString& path, FileFacts& facts) {
    GflLoadParams params{};
    gflGetDefaultThumbnailParams(&params);
    GflFileInformation info{};
    GflBitmap* bitmap = nullptr;
    // The smallest box keeps the decoding cheap; only the facts are wanted.
    const std::int32_t code =
        gflLoadThumbnailDV(QFile::encodeName(path).constData(), 8, 8, &bitmap, &params, &info);
    // The bitmap is freed whether or not the load reported success, since a failing load may still
    // have produced one.
    if (bitmap != nullptr) {
        gflFreeBitmap(bitmap);
    }
    // The information is freed on both paths. On failure the facts are left untouched, and on
    // success its fields are copied first.
    if (code != GFL_NO_ERROR) {
        gflFreeFileInformation(&info);
        return false;
    }
    takeInformation(info, facts);
    gflFreeFileInformation(&info);
    return true;
}

namespace {

// The larger value is coloured Larger and the other Normal, while equal values colour both sides
// Equal. For example, 2000 and 1500 bytes give {Larger, Normal}.
template <class T>
SideColours byMagnitude(T first, T candidate) {
    if (first == candidate) {
        return {FactColour::Equal, FactColour::Equal};
    }
    return first > candidate ? SideColours{FactColour::Larger, FactColour::Normal}
                             : SideColours{FactColour::Normal, FactColour::Larger};
}

// Text facts only ever colour both sides Equal or both Normal, because a format name has no larger
// side.
SideColours byText(const QString& first, const QString& candidate) {
    if (first.compare(candidate, Qt::CaseInsensitive) == 0) {
        return {FactColour::Equal, FactColour::Equal};
    }
    return {};
}

// Both checksums must be Done. Two Failed or Pending sides, whose texts may both be empty, never
// compare as equal.
bool sameHash(const FileFacts& first, const FileFacts& candidate) {
    return first.hashState == HashState::Done && candidate.hashState == HashState::Done &&
           first.hashText.compare(candidate.hashText, Qt::CaseInsensitive) == 0;
}

} // namespace

FactColours compareFacts(const FileFacts& first, const FileFacts& candidate) {
    FactColours colours;
    colours.fileSize = byMagnitude(first.fileSize, candidate.fileSize);
    colours.dimensions = byMagnitude(first.pixelCount(), candidate.pixelCount());
    colours.type = byText(first.typeText, candidate.typeText);
    if (sameHash(first, candidate)) {
        colours.hash = {FactColour::Equal, FactColour::Equal};
    }
    colours.modified = byMagnitude(first.modified, candidate.modified);
    return colours;
}

// The cheap facts are checked first, so a pair that differs in size, pixel count or type is
// Different without waiting for any checksum. The modification time is not consulted.
Identity identity(const FileFacts& first, const FileFacts& candidate) {
    if (first.fileSize != candidate.fileSize || first.pixelCount() != candidate.pixelCount() ||
        first.typeText.compare(candidate.typeText, Qt::CaseInsensitive) != 0) {
        return Identity::Different;
    }
    // Failed is checked before Pending, so one failed checksum and one pending checksum give
    // Different at once rather than a wait.
    if (first.hashState == HashState::Failed || candidate.hashState == HashState::Failed) {
        return Identity::Different;
    }
    if (first.hashState == HashState::Pending || candidate.hashState == HashState::Pending) {
        return Identity::Pending;
    }
    // Both checksums are Done at this point, so the result rests on their texts alone.
    return sameHash(first, candidate) ? Identity::Identical : Identity::Different;
}

} // namespace Reviewing
