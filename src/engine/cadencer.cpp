#include "engine/cadencer.h"

void TGLCadencer::SetEnabled(bool Value) {
  if (Value == Enabled_) return;
  Enabled_ = Value;
  if (Enabled_) LastTime_ = Time_->Seconds();
  if (OnEnabledChanged) OnEnabledChanged(Enabled_);
}

bool TGLCadencer::Tick() {
  if (!Enabled_ || InProgress_) return false;
  const double Now = Time_->Seconds();
  const double Delta = Now - LastTime_;
  if (Delta < MinDeltaTime_) return false;
  LastTime_ = Now;
  InProgress_ = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } Reset{InProgress_};
  if (OnProgress) OnProgress(Delta, Now);
  return true;
}
