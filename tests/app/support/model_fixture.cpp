/*
 * Writes the same boxes out twice, as JSON element records and as a binary model, joined by the
 * node name `node_<id>`. An item can be left out of either side to make the two disagree.
 */
#include "app/support/model_fixture.h"

#include "support/glb_builder.h"

namespace tommerly::testing {

std::string ModelFixture::ElementsJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Item& it : Items) {
        if (!it.InList) continue;
        nlohmann::json r;
        r["id"] = it.Id;
        r["node"] = "node_" + std::to_string(it.Id);
        r["kind"] = it.Kind;
        r["name"] = it.Kind + "_" + std::to_string(it.Id);
        r["material"] = it.Material;
        std::vector<double> c, d;
        for (int a = 0; a < 3; ++a) {
            // Lo 100 and Hi 300 give a centre of 200 and a size of 200 on that axis.
            c.push_back((it.Lo[static_cast<size_t>(a)] + it.Hi[static_cast<size_t>(a)]) / 2);
            d.push_back(it.Hi[static_cast<size_t>(a)] - it.Lo[static_cast<size_t>(a)]);
        }
        r["centre_mm"] = c;
        r["dims_mm"] = d;
        r["min_mm"] = it.Lo;
        r["max_mm"] = it.Hi;
        // An item without a spec gets no key at all, rather than a null.
        if (!it.Spec.is_null()) r["spec"] = it.Spec;
        list.push_back(r);
    }
    return list.dump();
}

std::vector<uint8_t> ModelFixture::Glb() const {
    GlbBuilder b;
    for (const Item& it : Items) {
        if (!it.InModel) continue;
        // The mesh is a hundredth of the list's numbers: 250 there becomes 2.5 here.
        GlbBuilder::Box box{{static_cast<float>(it.Lo[0] / 100), static_cast<float>(it.Lo[1] / 100),
                             static_cast<float>(it.Lo[2] / 100)},
                            {static_cast<float>(it.Hi[0] / 100), static_cast<float>(it.Hi[1] / 100),
                             static_cast<float>(it.Hi[2] / 100)}};
        b.AddMeshNode("node_" + std::to_string(it.Id), {box});
    }
    return b.Build();
}

}  // namespace tommerly::testing
