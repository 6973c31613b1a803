// The tests' PNG reader. Every read is checked against the end of its
// buffer; a fault ends the read with a reason that says where.
#include "tests/support/png_reader.h"

#include <string.h>

namespace
{

const BYTE SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

DWORD BigEndian32(const BYTE* pBytes)
{
    // Each byte is widened to DWORD before its shift, because a byte of 0x80 or more shifted by 24
    // would not fit a signed int. The bytes 00 00 01 02 give 258.
    return (static_cast<DWORD>(pBytes[0]) << 24) | (static_cast<DWORD>(pBytes[1]) << 16) |
           (static_cast<DWORD>(pBytes[2]) << 8) | pBytes[3];
}

bool Fail(std::string* pError, const std::string& strReason)
{
    // pError may be NULL. The result is false in either case, so a caller can report and leave in
    // one return statement.
    if (pError)
    {
        *pError = strReason;
    }
    return false;
}

// The bits of a deflate stream, least significant first, and the bytes of
// stored blocks between them.
class CBitReader
{
public:
    CBitReader(const BYTE* pBytes, size_t size) : pBytes(pBytes), size(size) {}

    // n (at most 16) bits; past the end the reader is spent and gives zeros.
    unsigned Bits(int n)
    {
        // A new byte is taken only when the bits at hand do not suffice, so fewer than 8 are left
        // over after a read. The byte 0x05 read as Bits(1) and then Bits(2) gives 1 and 2, leaving
        // five bits.
        while (bitCount < n)
        {
            if (offset == size)
            {
                // Stays set once set, so a caller may make several reads and test Overrun once
                // after them.
                bOverrun = true;
                return 0;
            }
            bitBuffer |= static_cast<unsigned long>(pBytes[offset++]) << bitCount;
            bitCount += 8;
        }
        // For n = 0 the mask is 0: the result is 0 and nothing is consumed, which the length and
        // distance codes without extra bits rely on.
        const unsigned value = static_cast<unsigned>(bitBuffer & ((1ul << n) - 1));
        bitBuffer >>= n;
        bitCount -= n;
        return value;
    }

    // Stored blocks and the Adler-32 start on a whole byte.
    void SkipToByte()
    {
        // Bits never reads a whole byte ahead, so what is dropped here is only the unused rest of
        // the byte last read.
        bitBuffer = 0;
        bitCount = 0;
    }

    // Reads at offset and ignores bits still waiting in bitBuffer, so SkipToByte must come first
    // when changing over from Bits.
    bool Byte(BYTE* pByte)
    {
        if (offset == size)
        {
            bOverrun = true;
            return false;
        }
        *pByte = pBytes[offset++];
        return true;
    }

    bool Overrun() const { return bOverrun; }
    size_t Offset() const { return offset; }

private:
    const BYTE* pBytes;
    size_t size;
    size_t offset = 0;
    // Holds at most 23 bits: up to 15 waiting when 16 are asked for, plus one more byte.
    unsigned long bitBuffer = 0;
    int bitCount = 0;
    bool bOverrun = false;
};

const int MAX_CODE_BITS = 15;

// A canonical Huffman code as the number of codes of each length and the
// symbols in code order.
struct HuffmanCode
{
    // counts[0] is the number of symbols without a code; decoding starts at length 1 and never
    // looks at it.
    int counts[MAX_CODE_BITS + 1];
    // Sized for the largest alphabet used here, the 288 literal and length symbols of the fixed
    // code.
    int symbols[288];
};

// False for a code with more codes than its lengths allow; an incomplete
// code is taken, and a missing code found while decoding is a fault.
bool BuildCode(const int* pLengths, int nSymbols, HuffmanCode* pCode)
{
    memset(pCode->counts, 0, sizeof(pCode->counts));
    for (int i = 0; i < nSymbols; i++)
    {
        pCode->counts[pLengths[i]]++;
    }
    // Counts the codes still free at each length; every free one splits in two when a bit is
    // added. Lengths 1, 2, 2 leave 1 and then 0, a full code; lengths 1, 1, 1 give 2 - 3 = -1 and
    // are refused.
    int nLeft = 1;
    for (int nBits = 1; nBits <= MAX_CODE_BITS; nBits++)
    {
        nLeft = nLeft * 2 - pCode->counts[nBits];
        if (nLeft < 0)
        {
            return false;
        }
    }
    // Where each length's symbols begin in symbols. For symbols 0, 1, 2 with lengths 2, 1, 2,
    // length 1 starts at 0 and length 2 at 1, and symbols becomes 1, 0, 2.
    int offsets[MAX_CODE_BITS + 2];
    offsets[1] = 0;
    for (int nBits = 1; nBits <= MAX_CODE_BITS; nBits++)
    {
        offsets[nBits + 1] = offsets[nBits] + pCode->counts[nBits];
    }
    // Going through the symbols in rising order keeps those of equal length in rising order, which
    // is how a canonical code numbers them.
    for (int i = 0; i < nSymbols; i++)
    {
        if (pLengths[i] != 0)
        {
            pCode->symbols[offsets[pLengths[i]]++] = i;
        }
    }
    return true;
}

// One symbol, a bit at a time: codes of each length follow on from the
// last code of the length before, doubled. -1 for a code that is not there.
int Decode(CBitReader& bits, const HuffmanCode& code)
{
    // nFirst is the first code of the current length and nIndex the place of its symbol. With
    // lengths 2, 1, 2 and the bits 1, 1: code 1 is not below the one code of length 1, so nIndex
    // becomes 1 and nFirst 2; code 3 is then 3 - 2 = 1 into length 2, giving symbols[2], which is
    // 2.
    int nCode = 0, nFirst = 0, nIndex = 0;
    for (int nBits = 1; nBits <= MAX_CODE_BITS; nBits++)
    {
        nCode |= static_cast<int>(bits.Bits(1));
        if (bits.Overrun())
        {
            return -1;
        }
        const int nCount = code.counts[nBits];
        if (nCode - nFirst < nCount)
        {
            return code.symbols[nIndex + nCode - nFirst];
        }
        nIndex += nCount;
        nFirst = (nFirst + nCount) << 1;
        nCode <<= 1;
    }
    return -1;
}

// Indexed by symbol - 257; the copy length is the base plus the value of the extra bits. Symbol
// 266 has base 13 and one extra bit, so it means 13 or 14.
const int LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol in the same way. Symbol 4 means 5 or 6, and symbol 29 with its 13
// extra bits reaches up to 32768.
const int DISTANCE_BASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Inflates a run of deflate blocks. The output doubles as the window that matches copy from, so it
// must be empty at the start and must hold all earlier blocks while later ones are decoded. The
// reader and the output are held by reference and have to outlive this object.
class CInflater
{
public:
    CInflater(CBitReader& bits, size_t maxOutput, std::vector<BYTE>* pOutput, std::string* pError)
        : bits(bits), maxOutput(maxOutput), output(*pOutput), pError(pError)
    {
    }

    bool Run(int* pBlocks)
    {
        for (;;)
        {
            const unsigned bFinal = bits.Bits(1);
            const unsigned uType = bits.Bits(2);
            if (bits.Overrun())
            {
                return Fail(pError, "the deflate stream ends inside a block header");
            }
            bool bDone = false;
            switch (uType)
            {
            case 0:
                bDone = Stored();
                break;
            case 1:
                bDone = Fixed();
                break;
            case 2:
                bDone = Dynamic();
                break;
            default:
                return Fail(pError, "a deflate block of the reserved type 3");
            }
            if (!bDone)
            {
                return false;
            }
            // Counts a block by its type once it has been decoded in full. The counters are added
            // to, not cleared, and pBlocks needs at least three of them.
            if (pBlocks)
            {
                pBlocks[uType]++;
            }
            if (bFinal)
            {
                return true;
            }
        }
    }

private:
    bool Stored()
    {
        bits.SkipToByte();
        BYTE header[4];
        for (BYTE& b : header)
        {
            if (!bits.Byte(&b))
            {
                return Fail(pError, "a stored block's length is cut off");
            }
        }
        // Both numbers are stored low byte first. The header 05 00 FA FF gives length 5 and
        // complement 0xFFFA, which is 5 with its 16 bits flipped. A length of 0 is valid and adds
        // nothing.
        const unsigned uLength = header[0] | (header[1] << 8);
        const unsigned uComplement = header[2] | (header[3] << 8);
        if ((uLength ^ 0xFFFFu) != uComplement)
        {
            return Fail(pError, "a stored block's length and its complement disagree");
        }
        for (unsigned i = 0; i < uLength; i++)
        {
            BYTE b;
            if (!bits.Byte(&b))
            {
                return Fail(pError, "a stored block is cut off");
            }
            if (!Put(b))
            {
                return false;
            }
        }
        return true;
    }

    bool Fixed()
    {
        // One array for both codes: literal and length symbols at 0 to 287, distance symbols from
        // 288 on.
        int lengths[288 + 30];
        for (int i = 0; i < 144; i++)
        {
            lengths[i] = 8;
        }
        for (int i = 144; i < 256; i++)
        {
            lengths[i] = 9;
        }
        for (int i = 256; i < 280; i++)
        {
            lengths[i] = 7;
        }
        for (int i = 280; i < 288; i++)
        {
            lengths[i] = 8;
        }
        for (int i = 0; i < 30; i++)
        {
            lengths[288 + i] = 5;
        }
        HuffmanCode literals, distances;
        // The results need no check, because these lengths never ask for too many codes. The
        // literal code is exactly full; the distance code uses 30 of the 32 codes of five bits,
        // and Decode returns -1 for the other two.
        BuildCode(lengths, 288, &literals);
        BuildCode(lengths + 288, 30, &distances);
        return Codes(literals, distances);
    }

    bool Dynamic()
    {
        static const int ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        const int nLiterals = static_cast<int>(bits.Bits(5)) + 257;
        const int nDistances = static_cast<int>(bits.Bits(5)) + 1;
        const int nLengthCodes = static_cast<int>(bits.Bits(4)) + 4;
        if (bits.Overrun())
        {
            return Fail(pError, "a dynamic block's header is cut off");
        }
        // The five-bit fields can give up to 288 and 32, more than the symbols that have a
        // meaning. The limit also keeps the total at 316 or less, within the 320 entries of
        // lengths.
        if (nLiterals > 286 || nDistances > 30)
        {
            return Fail(pError, "a dynamic block with too many literal or distance codes");
        }
        int lengths[320] = {};
        for (int i = 0; i < nLengthCodes; i++)
        {
            // The lengths arrive in the sequence of ORDER, and the sender may leave off the tail;
            // entries not sent stay 0, which means no code.
            lengths[ORDER[i]] = static_cast<int>(bits.Bits(3));
        }
        HuffmanCode lengthCode;
        if (bits.Overrun() || !BuildCode(lengths, 19, &lengthCode))
        {
            return Fail(pError, "a dynamic block's code-length code is bad");
        }
        // lengths is now reused from its start. lengthCode already holds what it needs, and the
        // loop below writes at least 258 entries, so none of the 19 old values survives.
        int nIndex = 0;
        while (nIndex < nLiterals + nDistances)
        {
            const int nSymbol = Decode(bits, lengthCode);
            if (nSymbol < 0)
            {
                return Fail(pError, "a dynamic block's code lengths cannot be decoded");
            }
            if (nSymbol < 16)
            {
                lengths[nIndex++] = nSymbol;
                continue;
            }
            int nValue = 0, nRepeat = 0;
            if (nSymbol == 16)
            {
                if (nIndex == 0)
                {
                    return Fail(pError, "a dynamic block repeats a code length before the first");
                }
                // Symbol 16 repeats the length before it 3 to 6 times. Symbols 17 and 18 leave
                // nValue at 0 and write runs of 3 to 10 and 11 to 138 zeros.
                nValue = lengths[nIndex - 1];
                nRepeat = 3 + static_cast<int>(bits.Bits(2));
            }
            else if (nSymbol == 17)
            {
                nRepeat = 3 + static_cast<int>(bits.Bits(3));
            }
            else
            {
                nRepeat = 11 + static_cast<int>(bits.Bits(7));
            }
            // Tested before anything is written, so a run cannot leave the array. Literal and
            // distance lengths form one sequence, so a run may cross from the first into the
            // second; only passing their total is a fault.
            if (bits.Overrun() || nIndex + nRepeat > nLiterals + nDistances)
            {
                return Fail(pError, "a dynamic block's code lengths run past their count");
            }
            while (nRepeat-- > 0)
            {
                lengths[nIndex++] = nValue;
            }
        }
        // The entry is always one that was read, as nLiterals is at least 257. Without a code for
        // 256 the block could not end.
        if (lengths[256] == 0)
        {
            return Fail(pError, "a dynamic block without an end-of-block code");
        }
        HuffmanCode literals, distances;
        if (!BuildCode(lengths, nLiterals, &literals) ||
            !BuildCode(lengths + nLiterals, nDistances, &distances))
        {
            return Fail(pError, "a dynamic block's literal or distance code has too many codes");
        }
        return Codes(literals, distances);
    }

    bool Codes(const HuffmanCode& literals, const HuffmanCode& distances)
    {
        for (;;)
        {
            const int nSymbol = Decode(bits, literals);
            if (nSymbol < 0)
            {
                return Fail(pError, "a literal or length cannot be decoded");
            }
            if (nSymbol < 256)
            {
                if (!Put(static_cast<BYTE>(nSymbol)))
                {
                    return false;
                }
                continue;
            }
            if (nSymbol == 256)
            {
                return true;
            }
            // The fixed code has codes for 286 and 287, but the length tables end at 285, so this
            // has to come before they are indexed.
            if (nSymbol > 285)
            {
                return Fail(pError, "a length code beyond 285");
            }
            const int nLength =
                LENGTH_BASE[nSymbol - 257] + static_cast<int>(bits.Bits(LENGTH_EXTRA[nSymbol - 257]));
            const int nDistanceSymbol = Decode(bits, distances);
            if (nDistanceSymbol < 0 || nDistanceSymbol > 29)
            {
                return Fail(pError, "a distance cannot be decoded");
            }
            const size_t distance =
                DISTANCE_BASE[nDistanceSymbol] + bits.Bits(DISTANCE_EXTRA[nDistanceSymbol]);
            // An overrun in the length's extra bits has already made Decode return -1, so this
            // catches one in the distance's extra bits.
            if (bits.Overrun())
            {
                return Fail(pError, "the deflate stream ends inside a match");
            }
            if (distance > output.size())
            {
                return Fail(pError, "a match reaches back before the start");
            }
            // Copied one byte at a time because a match may run into bytes it is itself writing.
            // With the output "ab", distance 2 and length 5, it appends "ababa". The index follows
            // the growing size, so it moves on by one with each byte.
            for (int i = 0; i < nLength; i++)
            {
                if (!Put(output[output.size() - distance]))
                {
                    return false;
                }
            }
        }
    }

    bool Put(BYTE b)
    {
        // Stopping at the limit, rather than measuring afterwards, keeps a small stream from
        // growing without bound in memory.
        if (output.size() >= maxOutput)
        {
            return Fail(pError, "the inflated data is larger than the picture");
        }
        output.push_back(b);
        return true;
    }

    CBitReader& bits;
    size_t maxOutput;
    std::vector<BYTE>& output;
    std::string* pError;
};

int PaethPredictor(int a, int b, int c)
{
    // The neighbour closest to a + b - c; ties go left, then up.
    const int p = a + b - c;
    // For a = 50, b = 60, c = 40, p is 70 and the distances are 20, 10 and 30, so b is returned.
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc)
    {
        return a;
    }
    return pb <= pc ? b : c;
}

// Undoes each row's filter in place; the filter bytes stay where they are.
bool Unfilter(std::vector<BYTE>& data, UINT height, size_t rowBytes, size_t pixelBytes, int* pFilterRows,
              std::string* pError)
{
    // NULL stands for the row above the first, whose bytes count as zero.
    const BYTE* pPrevious = NULL;
    for (UINT y = 0; y < height; y++)
    {
        BYTE* pRow = &data[y * (rowBytes + 1)];
        const int nFilter = pRow[0];
        BYTE* pPixels = pRow + 1;
        if (nFilter > 4)
        {
            return Fail(pError,
                        "row " + std::to_string(y) + " has the unknown filter " + std::to_string(nFilter));
        }
        pFilterRows[nFilter]++;
        for (size_t i = 0; i < rowBytes; i++)
        {
            // a, b and c are the bytes to the left, above and above left, one whole pixel apart:
            // with 3-byte pixels, byte 3 looks back to byte 0. They must be unfiltered values,
            // which is why rows go from top to bottom and bytes from left to right.
            const int a = i >= pixelBytes ? pPixels[i - pixelBytes] : 0;
            const int b = pPrevious ? pPrevious[i] : 0;
            const int c = pPrevious && i >= pixelBytes ? pPrevious[i - pixelBytes] : 0;
            int nPredicted = 0;
            switch (nFilter)
            {
            case 1:
                nPredicted = a;
                break;
            case 2:
                nPredicted = b;
                break;
            case 3:
                // The sum is taken in int and does not wrap at 256: 200 and 100 give 150.
                nPredicted = (a + b) / 2;
                break;
            case 4:
                nPredicted = PaethPredictor(a, b, c);
                break;
            }
            // The sum wraps at 256, as the filters require: 250 plus a prediction of 10 gives 4.
            // Filter 0 adds a prediction of 0.
            pPixels[i] = static_cast<BYTE>(pPixels[i] + nPredicted);
        }
        pPrevious = pPixels;
    }
    return true;
}

bool IsCritical(const std::string& strType)
{
    return strType[0] >= 'A' && strType[0] <= 'Z';
}

} // namespace

DWORD PngCrc32(const BYTE* pBytes, size_t size)
{
    // Bit by bit, unlike the program's table, so that the two are not the
    // same code twice.
    DWORD dwCrc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++)
    {
        dwCrc ^= pBytes[i];
        for (int k = 0; k < 8; k++)
        {
            // The low bit becomes a mask of all ones or all zeros by unsigned wrap-around, so the
            // polynomial is applied only when a 1 is shifted out.
            dwCrc = (dwCrc >> 1) ^ (0xEDB88320u & (0u - (dwCrc & 1u)));
        }
    }
    return ~dwCrc;
}

DWORD Adler32(const BYTE* pBytes, size_t size)
{
    DWORD a = 1, b = 0;
    for (size_t i = 0; i < size; i++)
    {
        // Reducing at each byte keeps both sums below 65521, so they fit their 16-bit halves.
        // Empty input gives 1; the single byte 97 makes both sums 98, giving 0x00620062.
        a = (a + pBytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::vector<BYTE> MakePngChunk(const char* strType, const std::vector<BYTE>& data)
{
    std::vector<BYTE> chunk;
    // The length field counts the data alone, without type or CRC. strType must have at least four
    // characters, as exactly four are copied.
    const DWORD dwLength = static_cast<DWORD>(data.size());
    for (int nShift = 24; nShift >= 0; nShift -= 8)
    {
        chunk.push_back(static_cast<BYTE>(dwLength >> nShift));
    }
    chunk.insert(chunk.end(), strType, strType + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, so it starts at byte 4.
    const DWORD dwCrc = PngCrc32(&chunk[4], chunk.size() - 4);
    for (int nShift = 24; nShift >= 0; nShift -= 8)
    {
        chunk.push_back(static_cast<BYTE>(dwCrc >> nShift));
    }
    return chunk;
}

bool InflateZlib(const BYTE* pBytes, size_t size, size_t maxOutput, std::vector<BYTE>* pOutput, int* pBlocks,
                 std::string* pError)
{
    // Matches and the size limit are measured from the start of the output, so earlier contents
    // must go. After a failure it holds whatever was inflated until then.
    pOutput->clear();
    if (size < 2)
    {
        return Fail(pError, "the zlib stream has no header");
    }
    const unsigned uMethod = pBytes[0];
    const unsigned uFlags = pBytes[1];
    if ((uMethod & 0x0F) != 8 || (uMethod >> 4) > 7)
    {
        return Fail(pError, "the zlib stream is not deflate with a window of at most 32 KB");
    }
    // The two header bytes, read as one number, must be divisible by 31: 0x78 0x9C is 30876, or 31
    // times 996.
    if ((uMethod * 256 + uFlags) % 31 != 0)
    {
        return Fail(pError, "the zlib header's check bits are wrong");
    }
    if (uFlags & 0x20)
    {
        return Fail(pError, "the zlib stream asks for a preset dictionary");
    }
    CBitReader bits(pBytes + 2, size - 2);
    CInflater inflater(bits, maxOutput, pOutput, pError);
    if (!inflater.Run(pBlocks))
    {
        return false;
    }
    // The checksum begins at the next whole byte after the last block, and is stored high byte
    // first, unlike the numbers inside deflate.
    bits.SkipToByte();
    BYTE adler[4];
    for (BYTE& b : adler)
    {
        if (!bits.Byte(&b))
        {
            return Fail(pError, "the zlib stream's Adler-32 is cut off");
        }
    }
    if (BigEndian32(adler) != Adler32(pOutput->data(), pOutput->size()))
    {
        return Fail(pError, "the zlib stream's Adler-32 does not match its data");
    }
    // The reader began after the two header bytes, so its offset is compared with size - 2.
    if (bits.Offset() != size - 2)
    {
        return Fail(pError, std::to_string(size - 2 - bits.Offset()) + " bytes follow the zlib stream");
    }
    return true;
}

bool ReadPng(const std::vector<BYTE>& bytes, PngImage* pImage, std::string* pError)
{
    return ReadPng(bytes.data(), bytes.size(), pImage, pError);
}

// Walks the chunks first, gathering the header, the texts and the joined IDAT data, and then
// inflates, unfilters and unpacks the samples. After a failure *pImage keeps what had been read by
// then.
bool ReadPng(const BYTE* pBytes, size_t size, PngImage* pImage, std::string* pError)
{
    *pImage = PngImage();
    if (size < sizeof(SIGNATURE) || memcmp(pBytes, SIGNATURE, sizeof(SIGNATURE)) != 0)
    {
        return Fail(pError, "no PNG signature");
    }
    std::vector<BYTE> compressed;
    bool bHeader = false, bEnd = false, bDataDone = false;
    size_t offset = sizeof(SIGNATURE);
    while (!bEnd)
    {
        // 12 bytes are the least a chunk takes: length, type and CRC. offset never passes size, so
        // the subtraction cannot wrap.
        if (size - offset < 12)
        {
            return Fail(pError, "the file ends inside a chunk's frame at byte " + std::to_string(offset));
        }
        const DWORD dwLength = BigEndian32(pBytes + offset);
        const std::string strType(reinterpret_cast<const char*>(pBytes + offset + 4), 4);
        // The length is compared with the room that is left rather than added to offset, so a huge
        // value cannot overflow. Everything read from this chunk below depends on this test.
        if (dwLength > 0x7FFFFFFFu || dwLength > size - offset - 12)
        {
            return Fail(pError,
                        "the " + strType + " chunk at byte " + std::to_string(offset) + " runs past the end");
        }
        for (char c : strType)
        {
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            {
                return Fail(pError,
                            "a chunk type that is not four letters at byte " + std::to_string(offset));
            }
        }
        const BYTE* pData = pBytes + offset + 8;
        if (BigEndian32(pData + dwLength) != PngCrc32(pBytes + offset + 4, dwLength + 4))
        {
            return Fail(pError, "the " + strType + " chunk's CRC is wrong");
        }
        offset += 12 + dwLength;
        // Noted before the checks on order and content, so after a refusal the last entry is the
        // chunk that caused it.
        pImage->chunkTypes.push_back(strType);
        if (!bHeader && strType != "IHDR")
        {
            return Fail(pError, "the first chunk is " + strType + ", not IHDR");
        }
        // Once data has been gathered, any other chunk closes the run, and an IDAT after that is
        // refused.
        if (!compressed.empty() && strType != "IDAT")
        {
            bDataDone = true;
        }
        if (strType == "IHDR")
        {
            if (bHeader || dwLength != 13)
            {
                return Fail(pError, "a second IHDR, or one that is not 13 bytes");
            }
            bHeader = true;
            pImage->width = BigEndian32(pData);
            pImage->height = BigEndian32(pData + 4);
            pImage->bitDepth = pData[8];
            pImage->colourType = pData[9];
            if (pImage->width == 0 || pImage->height == 0 || pImage->width > 0x7FFFFFFFu ||
                pImage->height > 0x7FFFFFFFu)
            {
                return Fail(pError, "a width or height of 0 or beyond 2^31 - 1");
            }
            if (pData[10] != 0 || pData[11] != 0)
            {
                return Fail(pError, "an unknown compression or filter method");
            }
            if (pData[12] != 0)
            {
                return Fail(pError, "an interlaced picture, which this reader does not take");
            }
            switch (pImage->colourType)
            {
            case 0:
                pImage->channels = 1;
                break;
            case 2:
                pImage->channels = 3;
                break;
            case 4:
                pImage->channels = 2;
                break;
            case 6:
                pImage->channels = 4;
                break;
            default:
                return Fail(pError, "colour type " + std::to_string(pImage->colourType) +
                                        ", which this reader does not take");
            }
            if (pImage->bitDepth != 8 && pImage->bitDepth != 16)
            {
                return Fail(pError, "bit depth " + std::to_string(pImage->bitDepth) +
                                        ", which this reader does not take");
            }
        }
        else if (strType == "IDAT")
        {
            if (bDataDone)
            {
                return Fail(pError, "IDAT chunks that do not follow one another");
            }
            compressed.insert(compressed.end(), pData, pData + dwLength);
        }
        else if (strType == "IEND")
        {
            if (dwLength != 0)
            {
                return Fail(pError, "an IEND chunk with data");
            }
            bEnd = true;
        }
        else if (strType == "tEXt")
        {
            const BYTE* pNul = static_cast<const BYTE*>(memchr(pData, 0, dwLength));
            // The test on NULL comes first, since the others use the pointer. A NUL at the very
            // start would mean an empty keyword.
            if (pNul == NULL || pNul == pData || pNul - pData > 79)
            {
                return Fail(pError, "a tEXt chunk without a keyword of 1 to 79 characters");
            }
            const std::string strKeyword(reinterpret_cast<const char*>(pData), pNul - pData);
            // What is left after the keyword and its NUL: for the 8 bytes of "Title", NUL, "Hi",
            // that is 8 - 5 - 1 = 2. The text may be empty.
            const std::string strText(reinterpret_cast<const char*>(pNul + 1), pData + dwLength - pNul - 1);
            if (strText.find('\0') != std::string::npos)
            {
                return Fail(pError, "a tEXt chunk's text holds a NUL");
            }
            pImage->texts.emplace_back(strKeyword, strText);
        }
        else if (IsCritical(strType))
        {
            // Other chunks that are not critical match no branch and are passed over, leaving only
            // their type in chunkTypes.
            return Fail(pError, "the critical chunk " + strType + ", which this reader does not take");
        }
    }
    if (offset != size)
    {
        return Fail(pError, std::to_string(size - offset) + " bytes follow IEND");
    }
    if (compressed.empty())
    {
        return Fail(pError, "no IDAT chunk");
    }
    // For a picture 2 wide and 3 high with 3 channels of 16 bits, a pixel takes 6 bytes and a row
    // 12, and with one filter byte per row the raw data is 13 * 3 = 39 bytes.
    const size_t pixelBytes = static_cast<size_t>(pImage->channels) * (pImage->bitDepth / 8);
    const size_t rowBytes = pImage->width * pixelBytes;
    const size_t rawSize = (rowBytes + 1) * pImage->height;
    std::vector<BYTE> raw;
    std::string strInflate;
    if (!InflateZlib(compressed.data(), compressed.size(), rawSize, &raw, pImage->deflateBlocks, &strInflate))
    {
        return Fail(pError, "IDAT: " + strInflate);
    }
    // The inflater has refused anything longer, so this finds data that is too short. Unfilter and
    // the loop below index rows without checks and rely on the exact size.
    if (raw.size() != rawSize)
    {
        return Fail(pError, "IDAT holds " + std::to_string(raw.size()) + " bytes, not the picture's " +
                                std::to_string(rawSize));
    }
    if (!Unfilter(raw, pImage->height, rowBytes, pixelBytes, pImage->filterRows, pError))
    {
        return false;
    }
    const size_t sampleCount = static_cast<size_t>(pImage->width) * pImage->height * pImage->channels;
    pImage->samples.resize(sampleCount);
    const size_t rowSamples = static_cast<size_t>(pImage->width) * pImage->channels;
    for (UINT y = 0; y < pImage->height; y++)
    {
        // The added 1 steps over the row's filter byte, which Unfilter leaves in place. Samples
        // keep their stored range, up to 255 or 65535, and lie row by row with a pixel's channels
        // side by side.
        const BYTE* pRow = &raw[y * (rowBytes + 1) + 1];
        for (size_t i = 0; i < rowSamples; i++)
        {
            // Samples of 16 bits are stored most significant byte first.
            pImage->samples[y * rowSamples + i] =
                pImage->bitDepth == 16 ? (static_cast<unsigned>(pRow[2 * i]) << 8) | pRow[2 * i + 1]
                                       : pRow[i];
        }
    }
    return true;
}
