/*
 * Stages a run's text and puts it into the named destination at commit. The destination is judged
 * again at commit time, not trusted from the constructor. Files and missing names are replaced
 * through the staging file beside them, while other kinds are written as a stream.
 */
#include "destination.h"

#include "destination_failure.h"
#include "destination_replacement.h"
#include "destination_staging.h"
#include "tk_log.h"

#include <cerrno>

namespace {

// How often a destination that changed while it was written is judged again.
constexpr int judgements = 3;

// Whether the text is staged beside the destination's file, where it can take its place.
bool staged_beside(const destination_verdict& verdict)
{
    // Only these kinds are replaced by the staging file, which must therefore lie in the same
    // folder.
    return verdict.kind == destination_kind::regular || verdict.kind == destination_kind::missing;
}

} // namespace

destination_text::destination_text(const std::string& name_, const destination_verdict& verdict, step_hook hook)
    : name(name_), staging(std::make_unique<destination_staging>(staged_beside(verdict) ? &verdict.end : nullptr)),
      before_step(std::move(hook))
{
}

destination_text::~destination_text() = default;

void destination_text::append(const char* bytes, std::size_t size) { staging->append(bytes, size); }

std::uint64_t destination_text::size() const { return staging->size(); }

void destination_text::cut_back(std::uint64_t size) { staging->cut_back(size); }

void destination_text::check() const
{
    if (const int error = staging->error())
        throw_destination_error(error);
}

void destination_text::commit(const std::string& source)
{
    // The staged text is complete and free of write errors before the destination is touched.
    if (const int error = staging->flush())
        throw_destination_error(error);
    for (int attempt = 0; attempt < judgements; ++attempt) {
        const destination_verdict verdict = check_destination(name, source);
        if (!verdict.accepted())
            throw_destination_fault(verdict);
        // Streams are written once, with no new judgement.
        if (!staged_beside(verdict)) {
            write_destination_stream(*staging, verdict);
            return;
        }
        // False means a file appeared at a missing name meanwhile, so the loop judges the
        // destination again.
        if (replace_destination_file(*staging, verdict, before_step))
            return;
        tk_log(1, "The destination %s changed while it was written: it is judged again", name.c_str());
    }
    // After three changed judgements, the commit gives up with EAGAIN.
    throw_destination_error(EAGAIN);
}
