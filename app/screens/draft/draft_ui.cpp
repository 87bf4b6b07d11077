#include "app/screens/draft/draft_ui.h"

#include "app/account/account_service.h"
#include "app/screens/kit/kit.h"
#include "app/screens/kit/row_list.h"
#include "core/checking/migration.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;

std::string DraftUi::PublishNo(const std::string& version) {
    return "Jeg har gått gjennom tabellen – publiser " + version;
}

void DraftUi::Build(GameObject& canvas) {
    if (_sheet.Root) return;
    Kit& kit = Kit::Of(canvas);
    _kit = &kit;
    engine::WeakRef<DraftUi> self(this);
    _sheet = Sheet::Build(kit, canvas, "Modellversjon", "Modellversjon", [self] {
        if (self) self->TryBack();
    });
    _sheet.Hide();
    _backKey = kit.Back().Register(BackSlot::Guest, [self] { return self && self->TryBack(); });
    _loaded = _service.DraftLoaded.Subscribe([self](const DraftOutcome& d) {
        if (!self || !self->_loading || d.ProjectId != self->_projectId) return;
        self->_loading = false;
        self->_draft = d;
        self->Render();
    });
    _listed = _service.ProjectsChanged.Subscribe([self] {
        if (self) self->DraftsChanged.Raise();
    });
    _done = _service.DraftPublished.Subscribe([self](const PublishOutcome& p) {
        if (!self || !self->_publishing || p.ProjectId != self->_projectId) return;
        self->_publishing = false;
        self->_published = p;
        self->Render();
    });
}

void DraftUi::OnDestroy() {
    _backKey.Reset();
    _loaded.Reset();
    _done.Reset();
    _listed.Reset();
}

void DraftUi::Open(const std::string& projectId) {
    _projectId = projectId;
    _loading = true;
    _draft.reset();
    _published.reset();
    Render();
    _sheet.Show();
    _service.LoadDraft(projectId);
}

bool DraftUi::TryBack() {
    if (!IsOpen()) return false;
    _sheet.Hide();
    return true;
}

std::string DraftUi::WasNo(core::Verdict v) {
    switch (v) {
        case core::Verdict::Godkjent:
            return "Godkjent";
        case core::Verdict::Avvik:
            return "Avvik";
        default:
            return "Ingen kontroll";
    }
}

std::string DraftUi::TableHeadNo(size_t rows) {
    return "Migreringstabellen: " + std::to_string(rows) + (rows == 1 ? " rad" : " rader");
}

float DraftUi::RenderTable(Kit& kit, GameObject& content, float y) const {
    const std::vector<core::MigrationRow>& rows = _draft->Rows;
    kit.Text(content, TableHeadNo(rows.size()), {16, y, 357, 22}, {.Size = 15, .Bold = true});
    y += 30;
    // Each row as the rule decided it: the element, the verdict it had, what the new version does to it and
    // why. The sheet scrolls, so a long table is read to its end before the button under it.
    RowList list(kit, content, y, {.Name = "Migreringsrad", .Left = 8, .Right = 8});
    for (const core::MigrationRow& r : rows) {
        const float top = list.Y();
        list.Add(RowHeight);
        const std::string name =
            r.ElementName.empty() ? "Element " + std::to_string(r.ElementId) : r.ElementName;
        kit.Text(content, name, {16, top + 8, 250, 20},
                 {.Size = 15, .Bold = true, .Color = palette::Ink, .Truncate = true, .Rich = false});
        kit.Text(content, WasNo(r.Was), {266, top + 8, 107, 20},
                 {.Size = 13,
                  .Bold = true,
                  .Color = r.Was == core::Verdict::Avvik      ? palette::Bad
                           : r.Was == core::Verdict::Godkjent ? palette::Ok
                                                              : palette::Dim,
                  .Align = engine::TextAnchor::UpperRight,
                  .Wrap = false});
        kit.Text(content, "Utfall: " + std::string(core::Migration::CarryNo(r.Outcome)),
                 {16, top + 31, 357, 18},
                 {.Size = 13, .Color = r.Outcome == core::Carry::Carried ? palette::Dim : palette::Timber});
        kit.Text(content, r.ReasonNo, {16, top + 51, 357, 36},
                 {.Size = 13, .Color = palette::Dim, .Truncate = true, .Rich = false});
    }
    return list.Y() + 16;
}

void DraftUi::Render() {
    Kit* kit = _kit.Get();
    if (!_sheet.Content || !kit) return;
    GameObject& content = _sheet.Rebuild();
    float y = 16;
    auto line = [&](const std::string& s, glm::vec4 colour, float height, bool bold = false) {
        kit->Text(content, s, {16, y, 357, height},
                  {.Size = bold ? 17.0f : 14.0f, .Bold = bold, .Color = colour});
        y += height + 10;
    };
    if (_loading || !_draft) {
        line(LoadingNo, palette::Dim, 22);
    } else if (_draft->RefusalNo) {
        line(*_draft->RefusalNo, palette::Timber, 44);
    } else {
        line("Kladd: versjon " + _draft->Version, palette::Ink, 24, true);
        if (!_draft->SummaryNo.empty()) line(_draft->SummaryNo, palette::Ink, 60);
        line(_draft->DatumOk ? "Datumkontrollen er i orden."
                             : "Datumkontrollen stemmer ikke: " + _draft->DatumNo,
             _draft->DatumOk ? palette::Dim : palette::Timber, 40);
        y = RenderTable(*kit, content, y);
        if (_published && !_published->RefusalNo) {
            line("Versjon " + _published->Version + " er publisert. " + _published->SummaryNo,
                 palette::Timber, 60);
        } else if (_publishing) {
            line(PublishingNo, palette::Dim, 22);
        } else {
            if (_published && _published->RefusalNo) line(*_published->RefusalNo, palette::Timber, 44);
            engine::WeakRef<DraftUi> self(this);
            kit->Button(content, PublishNo(_draft->Version), {16, y, 357, 52},
                        {.Fill = palette::Timber, .Ink = palette::OnTimber}, [self] {
                            if (!self || self->_publishing) return;
                            self->_publishing = true;
                            self->_published.reset();
                            self->Render();
                            self->_service.PublishDraft(self->_projectId);
                        });
            y += 62;
        }
    }
    _sheet.Content->SizeDelta.y = y + 40;
}

}  // namespace tommerly::app
