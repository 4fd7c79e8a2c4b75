// Every class that a callback signature names, complete: for the files that
// instantiate the glue of the signatures (the constructors' slices).
#pragma once

#include "characters/runtime/Json.h"
#include "core/fsm/NodeState.h"
#include "core/fsm/State.h"
#include "core/pool/RegenerantMono.h"
#include "net/socket/ClientSorketServer.h"
#include "platform/archive/RenderAssets.h"
#include "platform/audio/AudioClip.h"
#include "platform/binding/AnyValue.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLayout.h"
#include "resources/bundles/ResData.h"
#include "resources/loading/SharedLoadingState.h"
#include "views/ViewMono.h"
#include "webcache/TextureLoader.h"
#include "widgets/audio/AudioMono.h"
#include "widgets/lists/MultiplePrefabsList.h"
#include "widgets/lists/NormalList.h"
