// The characters' install into the root (the client calls it once, in layer
// order): the start-up step "Characters.Manager" that makes the root's
// character manager under a "SpinePool" child and hands it the root's
// character materials (made from the character shader when the root carries
// none), the scene switcher's check of it, the web cache's clearing of its
// pools, and the pick kinds and template names of the components.
#pragma once

namespace TesselFrameWork {

void InstallCharactersIntoRoot();

// Makes characters (kind 1, by model id) and props (kind 2, by instance id)
// pickable by UtilTool::PickObject and registers the components with the
// template loader ("SpineMono", "PropMono", "SkeletonAnimationFixedTimestep").
// Once per process.
void InstallCharacterPicking();

}  // namespace TesselFrameWork
