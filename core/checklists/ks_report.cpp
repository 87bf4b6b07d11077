#include "core/checklists/ks_report.h"

namespace tommerly::core {
namespace {

template <typename Pred>
std::vector<const KsLine*> Where(const std::vector<KsLine>& lines, Pred pred) {
    std::vector<const KsLine*> out;
    for (const auto& l : lines)
        if (pred(l)) out.push_back(&l);
    return out;
}

}  // namespace

std::vector<const KsLine*> KsReport::Answered() const {
    return Where(Lines, [](const KsLine& l) { return l.Answer != Answer::Ubesvart; });
}

std::vector<const KsLine*> KsReport::Deviations() const {
    return Where(Lines, [](const KsLine& l) { return l.Answer == Answer::Avvik; });
}

std::vector<const KsLine*> KsReport::MissingPhotos() const {
    return Where(Lines, [](const KsLine& l) { return l.PhotoRequired && !l.HasPhoto; });
}

bool KsReport::Complete() const {
    return !Lines.empty() && Answered().size() == Lines.size() && MissingPhotos().empty();
}

}  // namespace tommerly::core
