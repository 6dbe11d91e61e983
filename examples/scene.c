/* Ray traces a knot and some balls on a chequered floor, with smooth normals, soft shadows and reflections. */
#include <math.h>
#include <string.h>
#include <vesk/vesk.h>

#include "support.h"

/* ---- The mesh */

enum { MAX_VERTICES = 40000, MAX_TRIANGLES = 2 * MAX_VERTICES };

/* The mirror is the fraction of a ray's share that goes on into its reflection. */
typedef struct {
  float colour[3], mirror;
} Material;

/* A surface gives the point and the normal at u and v, both from 0 to 1. */
typedef void Surface(const float* shape, float u, float v, float point[3], float normal[3]);

/* AddSurface appends without checking for room. The present scene takes 30,704 vertices and 59,650
   triangles, and any finer or further surface must still fit. */
static float vertices[MAX_VERTICES][3], normals[MAX_VERTICES][3];
static int32_t triangles[MAX_TRIANGLES][4]; /* The library never reads the fourth word: here it is the material. */
static int32_t vertexCount, triangleCount;
static VeskIntersectContext scene;

/* These are indices into the materials, so both lists must keep the same order. */
enum { FLOOR, GOLD, CHROME, RED, BLUE };
static const Material materials[] = {{{0.62f, 0.62f, 0.6f}, 0.1f},
                                     {{0.85f, 0.47f, 0.08f}, 0.14f},
                                     {{0.03f, 0.03f, 0.03f}, 0.85f},
                                     {{0.7f, 0.04f, 0.04f}, 0.1f},
                                     {{0.04f, 0.22f, 0.65f}, 0.1f}};

static void AddSurface(Surface* surface, const float* shape, int columns, int rows, int32_t material) {
  for (int row = 0; row <= rows; ++row) {
    for (int column = 0; column <= columns; ++column) {
      /* A row has columns + 1 vertices, so the one above lies that many back. With 96 columns,
         vertex 98 of a surface has vertex 1 above it. */
      const int32_t here = vertexCount++, above = here - columns - 1;
      surface(shape, (float)column / columns, (float)row / rows, vertices[here], normals[here]);
      /* The first row and column have no cell behind them and only supply vertices. */
      if (row == 0 || column == 0) continue;
      /* The two triangles share the diagonal from above - 1 to here. */
      const int32_t cell[2][4] = {{above - 1, above, here, material}, {above - 1, here, here - 1, material}};
      memcpy(triangles[triangleCount], cell, sizeof cell);
      triangleCount += 2;
    }
  }
}

/* shape: side. */
static void Floor(const float* shape, float u, float v, float point[3], float normal[3]) {
  memcpy(point, (float[]){(u - 0.5f) * shape[0], 0, (v - 0.5f) * shape[0]}, 3 * sizeof(float));
  memcpy(normal, (float[]){0, 1, 0}, 3 * sizeof(float));
}

/* shape: centre, radius. */
static void Ball(const float* shape, float u, float v, float point[3], float normal[3]) {
  /* The unit normal comes first because the point is just the centre plus the radius times that
     normal. */
  normal[0] = sinf(PI * v) * cosf(2 * PI * u);
  normal[1] = cosf(PI * v);
  normal[2] = sinf(PI * v) * sinf(2 * PI * u);
  for (int c = 0; c < 3; ++c) point[c] = shape[c] + shape[3] * normal[c];
}

/* A tube around a trefoil that winds about an upright torus. shape: centre, radius of the tube. */
static void Knot(const float* shape, float u, float v, float point[3], float normal[3]) {
  /* While u runs from 0 to 1, p makes two turns about the axis and q three around the ring. Both
     are whole turns, so the ends of the tube meet. */
  const float p = 4 * PI * u + PI / 2, q = 6 * PI * u, minor = 0.55f, radius = 1.25f + minor * cosf(q);
  const float centre[3] = {radius * cosf(p), radius * sinf(p), minor * sinf(q)};
  const float outward[3] = {cosf(q) * cosf(p), cosf(q) * sinf(p), sinf(q)};
  const float aroundAxis[3] = {-sinf(p), cosf(p), 0};
  const float aroundRing[3] = {-sinf(q) * cosf(p), -sinf(q) * sinf(p), cosf(q)};
  /* The curve moves along aroundRing and aroundAxis at speeds in the ratio 3 * minor to 2 *
     radius. Tilting by this angle makes sideways perpendicular to the curve, so the tube's
     cross-section is a true circle. */
  const float pitch = atan2f(3 * minor, 2 * radius);
  for (int c = 0; c < 3; ++c) {
    const float sideways = cosf(pitch) * aroundRing[c] - sinf(pitch) * aroundAxis[c];
    normal[c] = cosf(2 * PI * v) * outward[c] + sinf(2 * PI * v) * sideways;
    point[c] = shape[c] + centre[c] + shape[3] * normal[c];
  }
}

static KDTreeNode* BuildScene(void) {
  /* The scene keeps pointers to the box and the triangle data, so they must outlive this function.
     The tree is returned for main to free. */
  static BoundBox box;
  static TriangleAccel accel[MAX_TRIANGLES];
  AddSurface(Floor, (float[]){80}, 1, 1, FLOOR);
  AddSurface(Knot, (float[]){0, 1.82f, 0, 0.33f}, 400, 40, GOLD);
  /* Each ball's height equals its radius, so it rests on the floor. */
  AddSurface(Ball, (float[]){3.3f, 1.3f, -1.4f, 1.3f}, 96, 48, CHROME);
  AddSurface(Ball, (float[]){-3.0f, 0.8f, 0.4f, 0.8f}, 96, 48, RED);
  AddSurface(Ball, (float[]){2.1f, 0.45f, 1.8f, 0.45f}, 96, 48, BLUE);

  const KDTreeBuildContext settings = {KDTreeAlgSAH, 30, 0.5f, 256, NULL};
  KDTreeNode* tree;
  int32_t treeBytes;
  CALL(veskSetBoundBox_32f, *vertices, vertexCount, &box);
  CALL(veskTriangleAccelInit, accel, *vertices, *triangles, triangleCount);
  CALL(veskKDTreeBuildAlloc, &tree, *vertices, *triangles, vertexCount, triangleCount, &treeBytes, &settings);
  scene = (VeskIntersectContext){&box, accel, tree};
  return tree;
}

/* ---- One tile of rays */

enum { TILE = 40, RAYS = TILE * TILE, LAMPS = 12, BOUNCES = 2 };

/* Each component has its own array, as the library's calls want it; IN and OUT make the tables of
   three pointers. */
typedef float Vectors[3][RAYS];
#define IN(v) ((const float* const[]){(v)[0], (v)[1], (v)[2]})
#define OUT(v) ((float* const[]){(v)[0], (v)[1], (v)[2]})

/* Stopping a hair short of a surface keeps it from shadowing itself. */
static const float kShort = 0.9999f;
static const float kSun[3] = {-7, 12, 9};

/* The state of the current tile, shared by all the steps below. A negative triangle marks a ray
   that hit nothing, share is the part of the pixel's light that a ray still carries, and colour
   sums up over the bounces. */
static Vectors direction, uv, point, normal, albedo, colour;
static float distance[RAYS], facing[RAYS], share[RAYS];
static int32_t triangle[RAYS];

/* Adds what the surfaces that were hit return of one point light. */
static void AddLamp(const float lamp[3], const float light[3]) {
  static Vectors fromLamp;
  static float cosine[RAYS], range[RAYS];
  static int32_t lit[RAYS], occluder[RAYS];
  /* The mask is a copy because the calls below may switch rays off, while the next lamp and
     Reflect need the original hits. */
  memcpy(lit, triangle, sizeof lit);
  CALL(veskCastShadowSO_32f, lamp, facing, IN(normal), IN(point), lit, cosine, OUT(fromLamp), RAYS);
  CALL(veskIntersectAnySO_32f, lamp, IN(fromLamp), occluder, lit, TILE, TILE, &scene);
  CALL(veskDistAttenuationSO_32f_M, lamp, IN(point), lit, range, RAYS);
  CALL(veskDiv_32f_C1IM, range, lit, cosine, RAYS);
  /* The albedo already contains the ray's share and the haze, so ShadeRay must have run for this
     bounce before any lamp is added. */
  CALL(veskAddMulMul_32f_AC1P3IM, light, cosine, IN(albedo), lit, OUT(colour), RAYS);
}

static float Glare(int i) {
  float dot = 0, raySquared = 0, sunSquared = 0;
  for (int c = 0; c < 3; ++c) {
    dot += direction[c][i] * kSun[c];
    raySquared += direction[c][i] * direction[c][i];
    sunSquared += kSun[c] * kSun[c];
  }
  /* Dividing by both lengths leaves the cosine of the angle to the sun, so the rays need not be of
     unit length. The glare is 9 straight at the sun and about 3.7 at a cosine of 0.99. */
  return dot > 0 ? 9 * expf(90 * (dot / sqrtf(raySquared * sunSquared) - 1)) : 0;
}

/* Adds the sky, the haze and the ambient light that ray i sees, and leaves the share that its reflection will have. */
static void ShadeRay(int i) {
  static const float horizon[3] = {0.62f, 0.7f, 0.82f}, zenith[3] = {0.1f, 0.22f, 0.55f};
  const int hit = triangle[i] >= 0;
  /* A miss borrows the floor's material just to keep the index valid; its clear of 0 cancels the
     colour. */
  const Material* material = &materials[hit ? triangles[triangle[i]][3] : FLOOR];
  /* Tested against 0 and not 1, because the remainder of a negative odd sum is -1: x = -0.5 and z
     = 0.5 give -1 + 0, a dark square. */
  const int dark = material == &materials[FLOOR] && (int)(floorf(point[0][i]) + floorf(point[2][i])) % 2 != 0;
  /* The haze hides the edge of the floor: about 0.88 of the surface shows at a distance of 10,
     0.37 at 20 and 0.0003 at 40, where the floor ends. */
  const float clear = hit ? expf(-powf(hypotf(point[0][i], point[2][i]) / 20, 3)) : 0;
  const float height = hit ? 0 : fminf(fmaxf(direction[1][i], 0) * 2, 1), glare = hit ? 0 : Glare(i);
  for (int c = 0; c < 3; ++c) {
    albedo[c][i] = share[i] * clear * material->colour[c] * (dark ? 0.3f : 1);
    colour[c][i] += share[i] * (1 - clear) * (horizon[c] + height * (zenith[c] - horizon[c]) + glare);
    colour[c][i] += albedo[c][i] * horizon[c] * (0.2f + 0.1f * normal[1][i]);
  }
  /* Changed last, since the lines above need the share of this bounce. A miss leaves 0, so later
     bounces add nothing to that ray. */
  share[i] *= clear * material->mirror;
}

static void Shade(void) {
  CALL(veskSurfSmoothNormal_32f, *normals, *triangles, triangle, IN(uv), OUT(normal), RAYS, 4);
  CALL(veskDotChangeNorm_32f_IM, IN(direction), triangle, OUT(normal), facing, RAYS);
  for (int i = 0; i < RAYS; ++i) ShadeRay(i);
  /* A spiral of small lamps makes one large one. */
  for (int k = 0; k < LAMPS; ++k) {
    /* The root gives each lamp an equal area of the disc, and 2.4 radians is close to the golden
       angle, which spreads them evenly. Dividing the light by LAMPS keeps its total the same for
       any number of lamps. */
    const float radius = 0.9f * sqrtf((k + 0.5f) / LAMPS), angle = 2.4f * k;
    AddLamp((float[]){kSun[0] + radius * cosf(angle), kSun[1], kSun[2] + radius * sinf(angle)},
            (float[]){1.05f / LAMPS, 0.97f / LAMPS, 0.85f / LAMPS});
  }
}

static void Reflect(void) {
  static Vectors origin, reflected;
  CALL(veskCastReflectionRay_32f, IN(direction), triangle, IN(normal), OUT(reflected), RAYS);
  memcpy(direction, reflected, sizeof direction);
  for (int i = 0; i < RAYS; ++i) {
    /* Starting slightly off the surface keeps the reflected ray from hitting it again at once. */
    for (int c = 0; c < 3; ++c) origin[c][i] = point[c][i] + 1e-3f * normal[c][i];
    /* This must come before the next intersection, which overwrites triangle. */
    distance[i] = triangle[i] < 0 ? -1 : INFINITY; /* A ray that has left the scene looks no further. */
  }
  CALL(veskIntersectMO_32f, IN(origin), IN(direction), distance, OUT(uv), triangle, &scene, TILE, TILE);
  CALL(veskHitPoint3DEpsM0_32f_M, IN(origin), IN(direction), distance, triangle, OUT(point), RAYS, kShort);
}

/* ---- The picture, with two by two rays a pixel */

enum { WIDTH = 900, HEIGHT = 440, TILE_PIXELS = TILE / 2 };

static void RenderTile(int column, int row) {
  const float eye[3] = {0.2f, 3.4f, 9.5f}, tilt = 0.19f, step = 0.58f / WIDTH;
  const float right[3] = {step, 0, 0}, down[3] = {0, -step * cosf(tilt), step * sinf(tilt)};
  /* The view's centre less half the picture each way. There are two rays a pixel along each side,
     so half is WIDTH steps across and HEIGHT steps down. */
  const float corner[3] = {-WIDTH * step, -sinf(tilt) - HEIGHT * down[1], -cosf(tilt) - HEIGHT * down[2]};
  const ImageSize tile = {TILE, TILE};

  /* The buffers are static and still hold the previous tile, so the sum, the distances and the
     shares all start afresh. */
  memset(colour, 0, sizeof colour);
  for (int i = 0; i < RAYS; ++i) distance[i] = INFINITY, share[i] = 1;
  CALL(veskCastEye_32f, corner, right, down, column, row, tile, OUT(direction), tile);
  CALL(veskIntersectEyeSO_32f, eye, IN(direction), distance, OUT(uv), triangle, &scene, TILE, TILE);
  CALL(veskHitPoint3DEpsS0_32f_M, eye, IN(direction), distance, triangle, OUT(point), RAYS, kShort);
  Shade();
  /* Reflect needs the points and normals of the shading before it, and Shade needs the hits of the
     reflection. */
  for (int bounce = 0; bounce < BOUNCES; ++bounce) {
    Reflect();
    Shade();
  }
}

int main(int argc, char** argv) {
  static uint8_t picture[HEIGHT][WIDTH][3];
  KDTreeNode* tree = BuildScene();
  /* Tiles are not clipped at the edges, so both sides must be multiples of TILE_PIXELS: 900 / 20 =
     45 and 440 / 20 = 22. */
  for (int top = 0; top < HEIGHT; top += TILE_PIXELS) {
    for (int left = 0; left < WIDTH; left += TILE_PIXELS) {
      RenderTile(left / TILE_PIXELS, top / TILE_PIXELS);
      for (int y = 0; y < TILE_PIXELS; ++y) {
        for (int x = 0; x < TILE_PIXELS; ++x) {
          for (int c = 0; c < 3; ++c) {
            /* The upper left of the pixel's four rays: pixel x = 5, y = 3 starts at ray 250, which
               is row 6, column 10. They are averaged before the conversion for display. */
            const float* rays = &colour[c][2 * (y * TILE + x)];
            picture[top + y][left + x][c] = ToDisplay((rays[0] + rays[1] + rays[TILE] + rays[TILE + 1]) / 4);
          }
        }
      }
    }
  }
  /* The scene points into the tree, so it is freed only after the last tile. */
  veskKDTreeFree(tree);
  return Finish(argc > 1 ? argv[1] : "scene.png", WIDTH, HEIGHT, 3, picture);
}
