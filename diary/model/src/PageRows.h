// Private to the page model: new page objects made from the rows a store
// gives back, for pages loaded from the diary and pages made from templates.
#pragma once

class CTextObj;
class CPhotoObj;

namespace pagerows {

// A text object with the row's content, face, size, colour, box, angle,
// style flags, outline and layer.
CTextObj* TextFromRow(const CTextObj& row);
// A photo object with the row's box, picture, whole-degree angles, shape,
// frame, picture box and layer; the caller adds what its rows carry besides.
CPhotoObj* PhotoFromRow(const CPhotoObj& row);

}  // namespace pagerows
