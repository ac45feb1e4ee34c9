// skein-peer-tinyobj FILE.obj: loads the file with Debian's tinyobjloader and
// exits, as a baseline for the whole-process timings of skein-peerbench.
#include <tiny_obj_loader.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: skein-peer-tinyobj FILE.obj\n", stderr);
    return 1;
  }
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;  // we keep faces as written; so must the peer
  config.mtl_search_path = "";
  tinyobj::ObjReader reader;
  if (!reader.ParseFromFile(argv[1], config)) {
    std::fprintf(stderr, "skein-peer-tinyobj: %s\n", reader.Error().c_str());
    return 2;
  }
  size_t faces = 0;
  for (const auto& shape : reader.GetShapes()) faces += shape.mesh.num_face_vertices.size();
  std::printf("%zu vt, %zu faces, %zu shapes\n", reader.GetAttrib().texcoords.size() / 2, faces,
              reader.GetShapes().size());
  return 0;
}
