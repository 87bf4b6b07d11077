#pragma once

namespace tommerly::engine {
class GameObject;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

// The card over the whole screen while the app starts: the mark (when the package has the picture), the
// wordmark "TOMMER" / "LY" with its dimension rules around "AR", the handwritten line, and the load stage.
class LaunchCard {
  public:
    struct Parts {
        engine::GameObject* Root = nullptr;
        engine::Text* Stage = nullptr;
        bool HasMark = false;
    };
    static Parts Build(engine::GameObject& canvas);
};

}  // namespace tommerly::app
