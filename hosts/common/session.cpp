// Session set-up shared by the hosts (the web page's too: nothing here reads files).
#include "hosts/common/session.h"

#include "registry/components.h"

namespace torii {

const ComponentRegistry& gameRegistry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        game::registerComponents(r);
        return r;
    }();
    return registry;
}

Session::Session(std::shared_ptr<const SceneDesc> scene, SaveStore& store, EngineEvents events,
                 const ComponentRegistry& registry)
    : engine_(std::move(scene), registry, store, manual_.services, std::move(events)) {}

}  // namespace torii
