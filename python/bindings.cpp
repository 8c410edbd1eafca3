// The compiled part of `import orbisfold`: a thin layer over the host
// library (orbisfold/host.h) that runs the real filter module. Checking of
// the caller's values is done by the Python layer (orbisfold/__init__.py);
// this part converts arrays, releases the GIL while the module runs and
// turns Ctrl-C into a cancel of the run.
#include <Python.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <orbisfold/host.h>

namespace py = pybind11;

namespace {

// How often a running bake looks for Ctrl-C and asks the caller's cancel
// function: each look takes the GIL for a moment.
constexpr auto kCancelPollInterval = std::chrono::milliseconds(20);

orbisfold::Module& TheModule() {
  // Loaded on first use and kept for the life of the process, as a host
  // keeps a filter it has loaded. Called with the GIL held.
  static std::unique_ptr<orbisfold::Module> module;
  if (!module) {
    std::string error;
    module = orbisfold::Module::Load(orbisfold::Module::DefaultPath(), &error);
    if (!module) throw std::runtime_error(error);
  }
  return *module;
}

orbisfold::ImageMode ModeOf(const std::string& name) {
  if (name == "gray") return orbisfold::ImageMode::Grayscale;
  if (name == "rgb") return orbisfold::ImageMode::Rgb;
  if (name == "cmyk") return orbisfold::ImageMode::Cmyk;
  return orbisfold::ImageMode::Multichannel;
}

// Ctrl-C during a bake: Python's own handler only records the signal, and
// the KeyboardInterrupt is raised when Python code runs again. The bake
// looks for it every few milliseconds (PyErr_CheckSignals, main thread
// only), cancels the run when it comes, and keeps the exception to raise
// once the module has stopped.
struct CancelWatch {
  py::object cancel;  // the caller's function, or None
  std::chrono::steady_clock::time_point last{};  // the first poll looks at once
  bool cancelled = false;
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;

  // Called from the bake, without the GIL.
  bool Poll() {
    if (cancelled) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < kCancelPollInterval) return false;
    last = now;
    py::gil_scoped_acquire hold;
    if (PyErr_CheckSignals() != 0) {
      PyErr_Fetch(&type, &value, &traceback);
      cancelled = true;
      return true;
    }
    if (!cancel.is_none()) {
      try {
        cancelled = cancel().cast<bool>();
      } catch (py::error_already_set& e) {
        e.restore();
        PyErr_Fetch(&type, &value, &traceback);
        cancelled = true;
      }
    }
    return cancelled;
  }

  // Raises the kept exception, if any (with the GIL).
  void RaisePending() {
    if (!type) return;
    PyErr_Restore(type, value, traceback);
    type = value = traceback = nullptr;
    throw py::error_already_set();
  }
};

py::tuple Bake(py::array_t<uint8_t, py::array::c_style> pixels, const std::string& mode, int colorPlanes,
               bool transparency, std::optional<py::array_t<uint8_t, py::array::c_style>> selection,
               std::optional<std::vector<int>> background, orbisfold::Parameters parameters,
               orbisfold::Framing framing, std::optional<std::string> playPath,
               std::optional<std::string> recordPath, int64_t memory, py::object cancel) {
  if (pixels.ndim() != 3) throw py::value_error("the picture must be an H x W x planes array");
  orbisfold::Module& module = TheModule();

  orbisfold::Image image;
  image.height = int32_t(pixels.shape(0));
  image.width = int32_t(pixels.shape(1));
  image.mode = ModeOf(mode);
  image.colorPlanes = colorPlanes;
  image.transparency = transparency;
  if (selection) image.selection.assign(selection->data(), selection->data() + selection->size());
  if (background)
    for (int value : *background) image.background.push_back(uint8_t(value));

  orbisfold::RunSettings settings;
  settings.parameters = parameters;
  settings.framing = framing;
  settings.memoryBudget = int32_t(memory);
  if (playPath) {
    orbisfold::Action action;
    std::string error;
    if (!module.ReadAction(*playPath, &action, &error)) throw py::value_error(error);
    settings.play = action;
  }
  CancelWatch watch;
  watch.cancel = cancel;
  settings.cancelRequested = [&watch] { return watch.Poll(); };

  // The bake reads the caller's array in place (it is not written to, and
  // the caller's reference keeps it alive) and its result becomes the
  // returned array's memory: the pixels are copied once, into the buffer
  // the filter bakes in, as the command decodes a file into it.
  orbisfold::RunOutcome outcome;
  orbisfold::BakedPixels baked;
  {
    py::gil_scoped_release release;
    outcome = module.Bake(image, pixels.data(), &baked, settings);
  }
  watch.RaisePending();

  py::object result = py::none();
  py::object recorded = py::none();
  if (outcome.ok()) {
    // The result's memory is the buffer the filter baked in; framing may
    // have changed the picture's size.
    auto* owner = new std::shared_ptr<void>(std::move(baked.owner));
    py::capsule keep(owner, [](void* held) { delete static_cast<std::shared_ptr<void>*>(held); });
    result = py::array_t<uint8_t>({py::ssize_t(baked.height), py::ssize_t(baked.width), pixels.shape(2)},
                                  baked.data, keep);
    std::string text, error;
    if (outcome.recorded && outcome.recorded->ToText(&text, &error)) recorded = py::str(text);
    if (recordPath) {
      if (!outcome.recorded) throw py::value_error("the filter handed back no parameters to record");
      if (!module.WriteAction(*recordPath, *outcome.recorded, &error)) throw py::value_error(error);
    }
  }
  return py::make_tuple(result, outcome.resultCode, outcome.message, recorded);
}

orbisfold::Image ImageOf(const py::array_t<uint8_t, py::array::c_style>& pixels, const std::string& mode,
                         int colorPlanes, bool transparency) {
  if (pixels.ndim() != 3) throw py::value_error("the picture must be an H x W x planes array");
  orbisfold::Image image;
  image.height = int32_t(pixels.shape(0));
  image.width = int32_t(pixels.shape(1));
  image.mode = ModeOf(mode);
  image.colorPlanes = colorPlanes;
  image.transparency = transparency;
  image.pixels.assign(pixels.data(), pixels.data() + pixels.size());
  return image;
}

py::array_t<uint8_t> ArrayOf(const orbisfold::Image& image) {
  py::array_t<uint8_t> array({py::ssize_t(image.height), py::ssize_t(image.width), py::ssize_t(image.planes())});
  std::memcpy(array.mutable_data(), image.pixels.data(), image.pixels.size());
  return array;
}

// A photo, or photos of one object turned between shots: the texture (or
// None), the result code, the message, and the estimate (or the turns).
py::tuple BakePhotos(std::vector<py::array_t<uint8_t, py::array::c_style>> photos, const std::string& mode,
                     int colorPlanes, bool transparency, orbisfold::Parameters parameters,
                     orbisfold::PhotoSettings photo, int64_t memory) {
  std::vector<orbisfold::Image> images;
  for (const auto& pixels : photos) images.push_back(ImageOf(pixels, mode, colorPlanes, transparency));
  orbisfold::RunSettings settings;
  settings.parameters = parameters;
  settings.memoryBudget = int32_t(memory);
  orbisfold::Module& module = TheModule();
  orbisfold::RunOutcome outcome;
  orbisfold::PhotoEstimate estimate;
  orbisfold::Image whole;
  std::vector<double> turns;
  {
    py::gil_scoped_release release;
    if (images.size() == 1)
      outcome = module.RunPhoto(images.front(), settings, photo, &estimate);
    else
      outcome = module.RunAround(images, settings, photo, &whole, &turns);
  }
  py::object result = py::none(), found = py::none();
  if (outcome.ok() && images.size() == 1) {
    result = ArrayOf(images.front());
    py::dict fit;
    fit["distance"] = estimate.distance;
    fit["elevation"] = estimate.elevation;
    fit["roll"] = estimate.roll;
    fit["top_ratio"] = estimate.topRatio;
    fit["taper"] = estimate.taper;
    found = fit;
  } else if (outcome.ok()) {
    result = ArrayOf(whole);
    found = py::cast(turns);
  }
  return py::make_tuple(result, outcome.resultCode, outcome.message, found);
}

std::string InfoJson() { return TheModule().info().json; }

// The command's colour syntax: the bytes, or ValueError with its message.
std::vector<int> ParseColor(const std::string& text) {
  std::vector<uint8_t> values;
  std::string error;
  if (!orbisfold::ParseColor(text, &values, &error)) throw py::value_error(error);
  return std::vector<int>(values.begin(), values.end());
}

}  // namespace

PYBIND11_MODULE(_orbisfold, m) {
  m.doc() = "The compiled part of the orbisfold module; use the orbisfold package itself.";
  py::class_<orbisfold::Parameters>(m, "_Parameters")
      .def(py::init<>())
      .def_readwrite("type", &orbisfold::Parameters::type)
      .def_readwrite("subdivide", &orbisfold::Parameters::subdivide)
      .def_readwrite("taper", &orbisfold::Parameters::taper)
      .def_readwrite("top_ratio", &orbisfold::Parameters::topRatio)
      .def_readwrite("named", &orbisfold::Parameters::named)
      .def_readwrite("resample", &orbisfold::Parameters::resample)
      .def_readwrite("wrap", &orbisfold::Parameters::wrap)
      .def_readwrite("make_template", &orbisfold::Parameters::makeTemplate)
      .def_readwrite("entire_image", &orbisfold::Parameters::entireImage);
  py::class_<orbisfold::Framing>(m, "_Framing")
      .def(py::init<>())
      .def_readwrite("crop", &orbisfold::Framing::crop)
      .def_readwrite("auto_crop", &orbisfold::Framing::autoCrop)
      .def_readwrite("fuzz", &orbisfold::Framing::fuzz)
      .def_readwrite("select", &orbisfold::Framing::select)
      .def_readwrite("scale", &orbisfold::Framing::scale)
      .def_readwrite("size", &orbisfold::Framing::size)
      .def_readwrite("world_map", &orbisfold::Framing::worldMap);
  m.def("_bake", &Bake, py::arg("pixels"), py::arg("mode"), py::arg("color_planes"), py::arg("transparency"),
        py::arg("selection"), py::arg("background"), py::arg("parameters"), py::arg("framing"), py::arg("play"),
        py::arg("record"), py::arg("memory"), py::arg("cancel"));
  py::class_<orbisfold::PhotoSettings>(m, "_PhotoSettings")
      .def(py::init<>())
      .def_readwrite("type", &orbisfold::PhotoSettings::type)
      .def_readwrite("lens", &orbisfold::PhotoSettings::lens)
      .def_readwrite("distance", &orbisfold::PhotoSettings::distance)
      .def_readwrite("elevation", &orbisfold::PhotoSettings::elevation)
      .def_readwrite("top_ratio", &orbisfold::PhotoSettings::topRatio)
      .def_readwrite("object", &orbisfold::PhotoSettings::object)
      .def_readwrite("even_light", &orbisfold::PhotoSettings::evenLight);
  m.def("_bake_photos", &BakePhotos, py::arg("photos"), py::arg("mode"), py::arg("color_planes"),
        py::arg("transparency"), py::arg("parameters"), py::arg("photo"), py::arg("memory"));
  m.def("_info_json", &InfoJson);
  m.def("_parse_color", &ParseColor);
  m.def("_module_path", [] { return orbisfold::Module::DefaultPath(); });
  m.def("_describe_result", &orbisfold::DescribeResult);
  m.attr("__version__") = orbisfold::Version();
}
