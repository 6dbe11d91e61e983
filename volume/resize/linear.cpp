// The trilinear resize. Each source plane is resized along x and y into a cached plane, and two of those blend into a
// destination plane. Where both taps of an axis lie on a face of the source, that axis is not blended: such columns and
// rows are a plane's border, and such planes go straight to the destination.
#include "volume/resize/axis_table.h"
#include "volume/resize/job.h"
#include "volume/resize/linear_blend.h"
#include "volume/resize/slice_cache.h"

namespace vesk {
namespace {

template <class T>
class LinearResizer {
  using Blend = LinearBlend<T>;
  using Weight = typename Blend::Weight;
  using RowSample = typename Blend::RowSample;
  using PlaneSample = typename Blend::PlaneSample;

 public:
  LinearResizer(const ResizeJob<T>& job, WorkBuffer buffer)
      : job_(job),
        x_(job.mapping.x, buffer, Blend::Weigh),
        y_(job.mapping.y, buffer, Blend::Weigh),
        rows_([&] { return buffer.Take<RowSample>(x_.count, x_.inner.begin); }),
        planes_([&] { return TakePlane<PlaneSample>(buffer, x_.count, y_.count, x_.inner.begin); }) {}

  void WritePlane(i32 k) {
    const AxisMapping& z = job_.mapping.z;
    const AxisLocation location = z.Locate(k, kLinearTaps);
    const auto taps = TapsAround<kLinearTaps>(location.index, z.srcSize);
    const Plane<T> dst = job_.RegionPlane(k);
    if (!IsInner<kLinearTaps>(location.index, z.srcSize)) {
      ResizeLinearPlaneInner(job_.src.PlaneAt(taps[0]), dst, Blend::kToVoxel);
      ResizeLinearPlaneBorder(job_.src.PlaneAt(taps[0]), dst, Blend::kClamped);
      return;
    }
    const auto [a, b] = planes_.Fetch(taps, [&](i32 tap, Plane<PlaneSample> plane) {
      ResizeLinearPlaneInner(job_.src.PlaneAt(tap), plane, Blend::kToPlane);
      ResizeLinearPlaneBorder(job_.src.PlaneAt(tap), plane, Blend::kBorder);
    });
    ResizeLinearZ(a, b, Blend::Weigh(location.fraction), dst);
  }

 private:
  template <class Out, class In, class Form>
  static void BlendRows(Out* out, AxisSpan span, const In* a, const In* b, Weight w, Form form) {
    Blend::Compute(out, span, [=](auto at) { return form(at(a), at(b), w); });
  }

  // The x pass of a source row, over the inner columns.
  template <class Out, class Form>
  void LinearRow(const T* src, Out* out, Form form) const {
    Blend::Compute(out, x_.inner, [src, form, index = x_.index, w = x_.weights[0]](auto at) {
      const auto [a, b] = at.template Taps<kLinearTaps>(src, index);
      return form(a, b, at(w));
    });
  }

  template <class Out, class Form>
  [[gnu::flatten]] void ResizeLinearPlaneInner(Plane<const T> src, Plane<Out> out, Form form) {
    rows_.Clear();
    for (i32 j = y_.inner.begin; j < y_.inner.end; ++j) {
      const auto [a, b] =
          rows_.Fetch(y_.Taps(j), [&](i32 tap, RowSample* row) { LinearRow(src.Row(tap), row, Blend::kToRow); });
      BlendRows(out.Row(j), x_.inner, a, b, y_.weights[0][j], form);
    }
  }

  // The top and bottom rows blend along x alone, and the left and right columns along y alone.
  template <class Out, class Form>
  [[gnu::flatten]] void ResizeLinearPlaneBorder(Plane<const T> src, Plane<Out> out, Form form) const {
    const auto blend = [form](Out* to, const T* a, const T* b, Weight w) {
      using Scalar = typename Blend::Scalar;
      StoreColumn(to, form(static_cast<Scalar>(Load<T>(a)), static_cast<Scalar>(Load<T>(b)), w));
    };
    y_.ForEachBorderPosition([&](i32 j) {
      const T* const face = src.Row(y_.Taps(j)[0]);
      LinearRow(face, out.Row(j), form);
      x_.ForEachBorderPosition([&](i32 i) {
        const T* const corner = face + x_.Taps(i)[0];
        blend(out.Row(j) + i, corner, corner, x_.weights[0][i]);
      });
    });
    x_.ForEachBorderPosition([&](i32 i) {
      const Plane<const T> face = {src.origin + x_.Taps(i)[0], src.step};
      for (i32 j = y_.inner.begin; j < y_.inner.end; ++j) {
        blend(out.Row(j) + i, face.Row(y_.index[j]), face.Row(y_.index[j] + 1), y_.weights[0][j]);
      }
    });
  }

  [[gnu::flatten]] void ResizeLinearZ(Plane<PlaneSample> a, Plane<PlaneSample> b, Weight w, Plane<T> dst) const {
    for (i32 j = 0; j < y_.count; ++j) {
      const auto blend = [&](AxisSpan span, auto form) { BlendRows(dst.Row(j), span, a.Row(j), b.Row(j), w, form); };
      if (y_.inner.Contains(j)) {
        blend(x_.inner, Blend::kToVoxel);
        for (const AxisSpan columns : x_.Borders()) blend(columns, Blend::kZBorder);
      } else {
        blend(x_.All(), Blend::kZBorder);
      }
    }
  }

  const ResizeJob<T>& job_;
  const AxisTable<kLinearTaps, Weight> x_, y_;
  SliceCache<RowSample*, kLinearTaps> rows_;
  SliceCache<Plane<PlaneSample>, kLinearTaps> planes_;
};

}  // namespace

template <class T>
void ResizeLinear(const ResizeJob<T>& job, WorkBuffer buffer) {
  LinearResizer<T> resizer(job, buffer);
  for (i32 k = 0; k < job.mapping.z.count; ++k) resizer.WritePlane(k);
}

template void ResizeLinear(const ResizeJob<u8>&, WorkBuffer);
template void ResizeLinear(const ResizeJob<u16>&, WorkBuffer);
template void ResizeLinear(const ResizeJob<f32>&, WorkBuffer);

}  // namespace vesk
