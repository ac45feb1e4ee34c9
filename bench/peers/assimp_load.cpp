// skein-peer-assimp FILE.obj: loads the file with Debian's Open Asset Import
// Library (no post-processing) and exits, as a baseline for skein-peerbench.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: skein-peer-assimp FILE.obj\n", stderr);
    return 1;
  }
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(argv[1], 0);
  if (scene == nullptr) {
    std::fprintf(stderr, "skein-peer-assimp: %s\n", importer.GetErrorString());
    return 2;
  }
  size_t faces = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
  std::printf("%u meshes, %zu faces\n", scene->mNumMeshes, faces);
  return 0;
}
