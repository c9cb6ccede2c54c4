// A chosen photo as the record takes it: JPEG or PNG within 2 MB, upright by its EXIF
// orientation, no larger than 600 × 800, and refused, with its reason, when it is something
// else or damaged.
#include "PersonPhoto.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray Encoded(const QImage &image, const char *format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot encode the test image");
    return bytes;
}

// A picture whose left half is red and right half blue, so that a turn shows.
QImage TwoColours(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// The JPEG with an EXIF block saying how the camera was held (1 upright, 6 turned a
// quarter clockwise), put where cameras put it, right after the start marker.
QByteArray WithOrientation(const QByteArray &jpeg, quint16 orientation) {
    QByteArray tiff("MM\0*\0\0\0\x08", 8);             // big-endian, first directory at 8
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, 1 value
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    const int length = app1.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += app1;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

bool RedOnTheLeft(const QImage &image) {
    return qRed(image.pixel(2, image.height() / 2)) > 200 &&
           qBlue(image.pixel(image.width() - 3, image.height() / 2)) > 200;
}
bool RedOnTop(const QImage &image) {
    return qRed(image.pixel(image.width() / 2, 2)) > 200 &&
           qBlue(image.pixel(image.width() / 2, image.height() - 3)) > 200;
}
} // namespace

class PersonPhotoTest : public QObject {
    Q_OBJECT
private slots:
    void takenAsTheRecordKeepsIt_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("kept"); // stored byte for byte
        QTest::addColumn<bool>("redOnTop");
        const QImage small = TwoColours(120, 160);
        QTest::newRow("small PNG") << Encoded(small, "png") << QSize(120, 160) << true << false;
        QTest::newRow("small JPEG") << Encoded(small, "jpeg") << QSize(120, 160) << true << false;
        QTest::newRow("upright by its EXIF")
            << WithOrientation(Encoded(small, "jpeg"), 1) << QSize(120, 160) << true << false;
        // Held a quarter turn: the red half comes out on top, the picture 160 × 120.
        QTest::newRow("turned by its EXIF")
            << WithOrientation(Encoded(small, "jpeg"), 6) << QSize(160, 120) << false << true;
        QTest::newRow("too tall: made 600 × 800 at most")
            << Encoded(TwoColours(900, 2400), "png") << QSize(300, 800) << false << false;
        QTest::newRow("too wide") << Encoded(TwoColours(1800, 1200), "jpeg") << QSize(600, 400)
                                  << false << false;
        QTest::newRow("exactly 600 × 800")
            << Encoded(TwoColours(600, 800), "jpeg") << QSize(600, 800) << true << false;
    }
    void takenAsTheRecordKeepsIt() {
        QFETCH(QByteArray, content);
        QFETCH(QSize, size);
        QFETCH(bool, kept);
        QFETCH(bool, redOnTop);
        const PreparedPhoto photo = PreparePhotoBytes(content);
        QCOMPARE(photo.refusal, QString());
        QCOMPARE(photo.image.size(), size);
        QCOMPARE(photo.bytes == content, kept);
        // What is stored shows as taken, and is not turned a second time when read back.
        const QImage stored = StoredPhotoImage(photo.bytes);
        QCOMPARE(stored.size(), size);
        QVERIFY(redOnTop ? RedOnTop(stored) : RedOnTheLeft(stored));
        QVERIFY(photo.bytes.size() <= photo::MaxFileBytes);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("refusal");
        const QByteArray jpeg = Encoded(TwoColours(200, 200), "jpeg");
        const QByteArray png = Encoded(TwoColours(200, 200), "png");
        QTest::newRow("empty") << QByteArray() << photo::NotAnImage;
        QTest::newRow("a text file") << QByteArray("照片\n") << photo::NotAnImage;
        QTest::newRow("a BMP") << Encoded(TwoColours(20, 20), "bmp") << photo::NotAnImage;
        QTest::newRow("JPEG cut off") << jpeg.left(jpeg.size() / 2) << photo::Damaged;
        QTest::newRow("PNG cut off") << png.left(png.size() - 20) << photo::Damaged;
        QTest::newRow("JPEG header only")
            << jpeg.left(20) + QByteArray("\xFF\xD9", 2) << photo::Damaged;
        QByteArray scrambled = png;
        for (int i = 60; i < scrambled.size() - 20; ++i)
            scrambled[i] = char(i * 7);
        QTest::newRow("PNG scrambled inside") << scrambled << photo::Damaged;
        QTest::newRow("over 2 MB")
            << jpeg + QByteArray(photo::MaxFileBytes, '\0') << photo::TooLarge;
    }
    void refused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, refusal);
        const PreparedPhoto photo = PreparePhotoBytes(content);
        QCOMPARE(photo.refusal, refusal);
        QVERIFY(photo.bytes.isEmpty());
        QVERIFY(photo.image.isNull());
    }

    // From a file: a huge one is refused by its size before it is read, a missing one
    // with the system's reason.
    void fromAFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile huge(dir.filePath("huge.jpg"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(photo::MaxFileBytes + 1));
        huge.close();
        QCOMPARE(PreparePhoto(huge.fileName()).refusal, photo::TooLarge);

        const PreparedPhoto missing = PreparePhoto(dir.filePath("none.jpg"));
        QVERIFY(missing.refusal.startsWith(photo::Unreadable.arg(QString())));

        QFile good(dir.filePath("好.png"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write(Encoded(TwoColours(30, 40), "png"));
        good.close();
        QCOMPARE(PreparePhoto(good.fileName()).image.size(), QSize(30, 40));
    }

    // A stored photo that no longer decodes shows nothing, and nothing fails.
    void damagedStoredPhotoShowsNothing() {
        QVERIFY(StoredPhotoImage(QByteArray("\xFF\xD8\xFF garbage", 12)).isNull());
        QVERIFY(StoredPhotoImage(QByteArray()).isNull());
    }
};

QTEST_MAIN(PersonPhotoTest)
#include "test_person_photo.moc"
