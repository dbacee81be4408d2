// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers of the message texts the engine and the command line look up
// with languageText, named after what they say (the English text in
// language.xml, section "resources"). A number is part of every translation,
// so it never changes; a text no code uses any more keeps its number.
#pragma once

#include <cstdint>

namespace TextId {

// Captions of questions and warnings.
inline constexpr std::int32_t ConfirmCaption = 2; // "Confirm..."
inline constexpr std::int32_t WarningCaption = 3; // "Warning..."
inline constexpr std::int32_t ErrorCaption = 4;   // "Error..."

// The main window's start, menus and messages.
inline constexpr std::int32_t InformationCaption = 1; // "Information..."
inline constexpr std::int32_t ComponentsLoaded = 11;  // "Internal Components loaded..."
inline constexpr std::int32_t ShowingLicense = 13;    // "Showing LICENSE"
inline constexpr std::int32_t SupportedFormats = 18;  // "%d supported file formats."
// "Configuration updated... Please check if something was changed."
inline constexpr std::int32_t ConfigurationUpdated = 22;
inline constexpr std::int32_t Ready = 23;          // "Ready..."
inline constexpr std::int32_t FolderNotFound = 24; // "Folder not found, not searched: %s"
inline constexpr std::int32_t DeletedFile = 205;   // "Deleted File "%s""
inline constexpr std::int32_t PurgingCache = 700;  // "Purging Cache"

// The new-files-only option of the folder list.
inline constexpr std::int32_t NewOnlySince = 16;    // "Only new files\n(since %s)"
inline constexpr std::int32_t ChooseDateFirst = 17; // "Choose Date first... -->"

// The search: its log lines and busy texts.
inline constexpr std::int32_t ProcessingFiles = 100;    // "Processing a list of %d files."
inline constexpr std::int32_t ProcessedFile = 102;      // "Processed File (%d of %d):\r\n%s"
inline constexpr std::int32_t FilesAnalysed = 103;      // "Files analysed... Comparing started..."
inline constexpr std::int32_t SearchTypeLabel = 104;    // "Search Type:"
inline constexpr std::int32_t PairsShown = 106;         // "%d similar image pairs shown..."
inline constexpr std::int32_t ComparisonFinished = 107; // "Comparision finished!"
inline constexpr std::int32_t Aborted = 108;            // "Aborted..."
inline constexpr std::int32_t NoProcessableFiles = 110; // "No processable files found..."
// "%d files deleted, %d files auto-deleted, %d files swapped."
inline constexpr std::int32_t FileCounters = 113;
inline constexpr std::int32_t PrefetchingComplete =
    115; // "Prefetching complete... Found %d results..."
inline constexpr std::int32_t ReadingDirectory = 116; // "Reading Directory:\n%s"
// "%d files skipped because of Not-A-Match database"
inline constexpr std::int32_t SkippedByNotAMatch = 117;
inline constexpr std::int32_t PrefetchSearching = 118;  // "Searching with prefetching - Searching"
inline constexpr std::int32_t PrefetchDisplaying = 119; // "Searching with prefetching - Displaying"
// "Threads (sub-programs) didn't circle for %d minutes! ... Continue processing anyway?"
inline constexpr std::int32_t ThreadsDidNotCircle = 120;
inline constexpr std::int32_t PreparingResults = 121; // "Preparing analysis results"

// The cache.
inline constexpr std::int32_t AnalyseFailed = 401; // "Cache: Analyse of "%s" failed! (Code: [%s])"
inline constexpr std::int32_t WaitForCacheUpdate = 507;  // "Please wait for Cache update..."
inline constexpr std::int32_t CacheUpdateFinished = 508; // "Cache update finished..."
// "Would you like to delete the whole Cache? ... will be lost!"
inline constexpr std::int32_t DeleteWholeCache = 600;
inline constexpr std::int32_t CacheDeleted = 601; // "Cache deleted!"

// Purging the cache.
inline constexpr std::int32_t PurgeEnumerating = 701;   // "Purge: Enumerating Cache..."
inline constexpr std::int32_t PurgeStopped = 704;       // "Purge: Stopped after user input!"
inline constexpr std::int32_t PurgeDeletedVolume = 706; // "Purge: Deleted Volume %s"
inline constexpr std::int32_t PurgeVolumeMoved = 707;   // "Purge: Volume %s moved to %s"
inline constexpr std::int32_t PurgeCleared = 708; // "Purge: Cleared %d items in total... Done!"
inline constexpr std::int32_t PurgeCheckingDirectories = 710; // "Purge: Checking directories..."
inline constexpr std::int32_t PurgeCheckingFiles = 711;       // "Purge: Checking files..."

// The compare window's semi-automated deletion.
inline constexpr std::int32_t ProcessingAutoDelete = 305; // "Processing AutoDelete..."
// "Perform semi-automated delete. (File #%d) (S)"
inline constexpr std::int32_t SaoButtonHint = 307;
inline constexpr std::int32_t Identical = 308; // "Identical"

// The file types dialog.
inline constexpr std::int32_t NoTypeSelected = 1101; // "You have to select at least one type!"

// The compare window.
inline constexpr std::int32_t Overwritten = 206;       // ""%s" overwritten with "%s""
inline constexpr std::int32_t LoadingFirstImage = 301; // "Loading first image\n"%s""
inline constexpr std::int32_t LoadingThumbnail = 303;  // "Loading thumbnail #%d"
inline constexpr std::int32_t LoadingFile = 304;       // "Loading %s"
inline constexpr std::int32_t LoadingFullSize = 306;   // "Loading full-size versions"
// "Information:\r\n\r\nFile:\t%s\r\nPath:\t%s\r\n\r\nSize:\t%s\r\nWidth:\t%d px\r\nHeight:\t%d px"
inline constexpr std::int32_t FileInformation = 1001;
inline constexpr std::int32_t Dimensions = 1003; // "%d x %d px"

} // namespace TextId
