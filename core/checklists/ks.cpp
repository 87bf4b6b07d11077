#include "core/checklists/ks.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/common/date_format.h"
#include "core/common/device_culture.h"
#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

bool Blank(const std::optional<std::string>& s) {
    return !s || Unicode::IsBlank(*s);
}

const char* Marker(Answer a) {
    switch (a) {
        case Answer::Ok:
            return "[OK ]";
        case Answer::Avvik:
            return "[FEIL]";
        case Answer::IkkeRelevant:
            return "[IR ]";
        case Answer::Ubesvart:
            break;
    }
    return "[   ]";
}

}  // namespace

KsReport Ks::Build(std::string projectId, std::string projectName, std::string address, std::string business,
                   std::string modelVersion, std::string by, const DateTimeOffset& now,
                   const Checklist* checklist, const ChecklistAnswers* answers,
                   const ExpectedValues* expected) {
    KsReport r;
    r.ProjectId = std::move(projectId);
    r.ProjectNameNo = std::move(projectName);
    r.AddressNo = std::move(address);
    r.BusinessNameNo = std::move(business);
    r.ModelVersion = std::move(modelVersion);
    r.GeneratedAt = now;
    r.GeneratedBy = std::move(by);
    if (checklist) {
        for (const auto& phase : checklist->Phases) {
            for (const auto& item : phase.Items) {
                KsLine line;
                line.PhaseNo = phase.TitleNo;
                line.ItemId = item.Id;
                line.TextNo = item.TextNo;
                line.PhotoRequired = item.PhotoRequired;
                line.Source = item.Source;
                const ChecklistAnswer* a = nullptr;
                if (answers) {
                    const auto it = answers->find(item.Id);
                    if (it != answers->end()) a = &it->second;
                }
                if (a) {
                    line.Answer = a->Answer;
                    line.ValueMm = a->ValueMm;
                    line.Who = a->Who;
                    line.At = a->At;
                    line.HasPhoto = a->HasPhoto;
                    line.NoteNo = a->Note;
                }
                if (expected) {
                    const auto it = expected->find(item.Id);
                    if (it != expected->end()) line.ExpectedMm = it->second;
                }
                line.InstrumentNo = (a && !Blank(a->InstrumentNo)) ? a->InstrumentNo : item.InstrumentNo;
                r.Lines.push_back(std::move(line));
            }
        }
    }

    int unanswered = 0, composed = 0, unnamedInstrument = 0;
    for (const auto& l : r.Lines) {
        if (l.Answer == Answer::Ubesvart) ++unanswered;
        if (l.Source == Source::Komponert) ++composed;
        if (l.ValueMm && Blank(l.InstrumentNo)) ++unnamedInstrument;
    }
    const auto missingPhotos = r.MissingPhotos().size();
    if (unanswered > 0) r.GapsNo.push_back(fmt::format("{} punkt er ikke besvart.", unanswered));
    if (missingPhotos > 0)
        r.GapsNo.push_back(fmt::format("{} punkt mangler foto av skjult arbeid.", missingPhotos));
    if (composed > 0)
        r.GapsNo.push_back(
            fmt::format("{} punkt har tekst satt sammen fra praksis, ikke hentet fra en publisert kilde. De "
                        "bør gjennomgås av "
                        "tømrer.",
                        composed));
    if (unnamedInstrument > 0)
        r.GapsNo.push_back(fmt::format("{} måling mangler opplysning om måleutstyr.", unnamedInstrument));
    return r;
}

std::string Ks::ToText(const KsReport& r) {
    const std::string equals(60, '='), hyphens(60, '-');
    std::string out;
    auto line = [&out](std::string_view s) {
        out += s;
        out += '\n';
    };
    line("KONTROLLDOKUMENTASJON");
    line(equals);
    line("Prosjekt      : " + r.ProjectNameNo);
    line("Adresse       : " + r.AddressNo);
    line("Foretak       : " + r.BusinessNameNo);
    line("Modellversjon : " + r.ModelVersion);
    line("Skrevet ut    : " + DateFormat::DateHourMinute(r.GeneratedAt) + " av " + r.GeneratedBy);
    line("");
    if (!r.Complete()) {
        line("IKKE KOMPLETT");
        for (const auto& gap : r.GapsNo)
            line("  - " + gap);
        line("");
    }

    // Lines grouped by phase title, groups in the order of their first line.
    std::vector<std::string> titles;
    for (const auto& l : r.Lines)
        if (std::find(titles.begin(), titles.end(), l.PhaseNo) == titles.end()) titles.push_back(l.PhaseNo);
    for (const auto& title : titles) {
        line(Unicode::ToUpperInvariant(title));
        line(hyphens);
        for (const auto& l : r.Lines) {
            if (l.PhaseNo != title) continue;
            std::string text = std::string(Marker(l.Answer)) + " " + l.TextNo;
            if (l.ValueMm) {
                text += "  — målt " + DeviceCulture::UpTo(*l.ValueMm, 1) + " mm";
                if (l.ExpectedMm) text += " (avvik " + l.DeviationTextNo() + ")";
                if (!Blank(l.InstrumentNo)) text += ", " + *l.InstrumentNo;
            }
            line(text);
            if (l.PhotoRequired) line(l.HasPhoto ? "       foto: ja" : "       foto: MANGLER");
            if (!Blank(l.NoteNo)) line("       merknad: " + *l.NoteNo);
            if (l.Who) line("       " + *l.Who + ", " + (l.At ? DateFormat::DateHourMinute(*l.At) : ""));
        }
        line("");
    }
    line(equals);
    line(fmt::format("Besvart {} av {} punkt. {} avvik.", r.Answered().size(), r.Lines.size(),
                     r.Deviations().size()));
    line("Dokumentasjon av utført egenkontroll. Ikke en uavhengig kontroll og ikke en samsvarserklæring.");
    return out;
}

}  // namespace tommerly::core
