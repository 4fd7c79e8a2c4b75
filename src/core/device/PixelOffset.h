// The pixel offset of the skeletal runtime's mesh attachments
// (MeshAttachment.PixelOffset), set from the download tier by the device
// facts. The skeletal runtime reads it here. Main thread only.
#pragma once

namespace TesselFrameWork {

class MeshAttachmentPixelOffset {
  public:
    static float Get();
    static void Set(float offset);

  private:
    static float& Storage();
};

}  // namespace TesselFrameWork
