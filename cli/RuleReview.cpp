// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuleReview.h"

#include "CliReview.h"
#include "TerminalText.h"

#include "Files/FileOps.h"
#include "review/DeletionRules.h"
#include "review/FileFacts.h"
#include "review/FileHash.h"

#include <utility>

namespace Cli {

namespace {

using Reviewing::FileFacts;
using Reviewing::SaoTarget;

// What a deleted candidate's difference becomes, as in the window.
constexpr std::int32_t GoneDifference = 101;

// The facts are read from disk each time a pair is decided, so they reflect the files as they are
// at that moment.
FileFacts factsOf(const TMatrix& entry) {
    FileFacts facts;
    const QString path = entry.path();
    Reviewing::readAttributes(path, facts);
    Reviewing::readImageInformation(path, facts);
    return facts;
}

// Why the decision picked its file: the rule's name, or "identical".
QByteArray reasonOf(const Reviewing::SaoDecision& decision, const QList<std::int32_t>& codes) {
    // An identical label, or a label index outside the code list, is reported as "identical".
    if (decision.identicalLabel || decision.labelIndex < 0 || decision.labelIndex >= codes.size()) {
        return "identical";
    }
    // labelIndex selects a code from the rule list, and that code in turn selects the name from
    // ruleNames().
    return ruleNames().value(codes[decision.labelIndex]).toUtf8();
}

} // namespace

RuleReview::RuleReview(Review& writing, const RuleOptions& rules, std::FILE* out,
                       CliReceiver& console)
    : writing_(writing), rules_(rules), out_(out), console_(console) {}

void RuleReview::line(const QByteArray& text) {
    console_.beforeResults();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), out_);
    std::fputc('\n', out_);
}

bool RuleReview::decide(TMatrix& entry, TMRes& match, std::int32_t& counter) {
    FileFacts first = factsOf(entry);
    FileFacts candidate = factsOf(*match.other);
    const Reviewing::Identity identical = Reviewing::settleIdentity(first, candidate);
    const Reviewing::SaoDecision decision =
        Reviewing::evaluateRules(rules_.codes, first, candidate, identical);
    if (decision.target == SaoTarget::Nothing) {
        line("  keep both: no rule picks one of " + terminalSafe(entry.fileName) + " and " +
             terminalSafe(match.other->fileName));
        return true;
    }
    const bool firstChosen = decision.target == SaoTarget::First;
    // chosen is the file to delete and kept is the other file in the pair.
    TMatrix& chosen = firstChosen ? entry : *match.other;
    const TMatrix& kept = firstChosen ? *match.other : entry;
    const QByteArray why =
        " (" + reasonOf(decision, rules_.codes) + "; keeps " + terminalSafe(kept.fileName) + ")";
    if (rules_.apply) {
        // If the trash refuses the file, valid is left unchanged, so the file stays in the search
        // and its group goes on.
        try {
            FileOps::removeFile(chosen.path(), true);
        } catch (const Threads::Exception& failure) {
            ++failures_;
            line("  not deleted " + terminalSafe(chosen.fileName) + ": " +
                 failure.innerMessage().simplified().toUtf8());
            return true;
        }
        ++counter;
    }
    // A dry run takes the file out of the rest of the search as well, so
    // that it decides every later pair as the applied run does.
    chosen.valid = 0;
    // Only a candidate gets difference 101; when the first file is chosen, the whole group has
    // lost its first file, and false tells the caller to stop.
    if (!firstChosen) {
        match.difference = GoneDifference;
    }
    line((rules_.apply ? "  deleted " : "  would delete ") + terminalSafe(chosen.fileName) + why);
    return !firstChosen;
}

bool RuleReview::autoDelete(TMatrix& entry, TMResList& matches) {
    // From the last to the first, as the window's pass takes them.
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        // With autoDeleteBelow 10, a pair at 7 is decided, while one at 12, or one whose candidate
        // is already gone, is skipped.
        if (match->difference >= rules_.autoDeleteBelow || match->other->valid == 0) {
            continue;
        }
        if (!decide(entry, *match, counts_.autoDeleted)) {
            break;
        }
    }
    // Candidates that are gone are removed from the list; the group is written only if its first
    // file remains and at least one match is left.
    std::erase_if(matches, [](const TMRes& match) { return match.other->valid == 0; });
    return entry.valid != 0 && !matches.empty();
}

ReviewResult RuleReview::show(TMatrix& entry, TMResList& matches, bool backward) {
    const ReviewResult result = writing_.show(entry, matches, backward);
    // With autoDeleteBelow, the pairs were already decided in autoDelete, so the written group is
    // not decided a second time.
    if (rules_.autoDeleteBelow > 0) {
        return result;
    }
    for (TMRes& match : matches) {
        if (entry.valid == 0) {
            break;
        }
        if (match.other->valid != 0 && !decide(entry, match, counts_.deleted)) {
            break;
        }
    }
    return result;
}

ReviewCounts RuleReview::finish() {
    writing_.finish();
    // std::exchange returns the counts and resets them to zero, so a second finish reports zero
    // counts.
    return std::exchange(counts_, ReviewCounts{});
}

} // namespace Cli
