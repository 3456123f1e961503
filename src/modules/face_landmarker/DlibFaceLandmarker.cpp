/*
 * Finds faces in a greyscale image and places dlib's landmark points on each, behind the
 * platform::FaceLandmarker interface. velorinLoadFaceLandmarker builds a landmarker, loads the
 * face detector and the shape model through load, and gives the caller ownership only when both
 * succeed. Each find call then runs detection and shape prediction on one image.
 */
#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv.h>

#include "modules/FaceLandmarkerModule.h"

namespace {

class DlibFaceLandmarker : public platform::FaceLandmarker {
public:
    // A model whose point count is not 68 is refused, so each face that find returns carries
    // exactly 68 landmarks. error gets a message on each failure.
    bool load(const char* modelPath, std::string& error) {
        try {
            detector_ = dlib::get_frontal_face_detector();
            dlib::deserialize(modelPath) >> predictor_;
        } catch (const std::exception& failure) {
            error = std::string("face landmarks cannot be loaded: ") + failure.what();
            return false;
        }
        if (predictor_.num_parts() != 68) {
            error = "the face landmark model does not have 68 points";
            return false;
        }
        return true;
    }

    std::vector<platform::LandmarkedFace> find(const cv::Mat& grey) override {
        std::vector<platform::LandmarkedFace> faces;
        try {
            // The Mat is read as 8-bit single-channel pixels, so grey must have that layout.
            const dlib::cv_image<unsigned char> picture(grey);
            for (const dlib::rectangle& rect : detector_(picture)) {
                const dlib::full_object_detection shape = predictor_(picture, rect);
                platform::LandmarkedFace face{cv::Rect2d(rect.left(), rect.top(), rect.width(), rect.height()), {}};
                for (unsigned long i = 0; i < shape.num_parts(); ++i) {
                    face.landmarks.emplace_back(shape.part(i).x(), shape.part(i).y());
                }
                faces.push_back(std::move(face));
            }
        } catch (const std::exception&) {
            // Any failure drops the faces found so far: the caller gets every face or none.
            return {};
        }
        return faces;
    }

private:
    dlib::frontal_face_detector detector_;
    dlib::shape_predictor predictor_;
};

}  // namespace

// error must point to a string. On success the caller owns the returned object.
extern "C" platform::FaceLandmarker* velorinLoadFaceLandmarker(const char* modelPath, std::string* error) {
    try {
        auto landmarker = std::make_unique<DlibFaceLandmarker>();
        return landmarker->load(modelPath, *error) ? landmarker.release() : nullptr;
    } catch (const std::exception& failure) {
        *error = std::string("face landmarks cannot be loaded: ") + failure.what();
        return nullptr;
    }
}
