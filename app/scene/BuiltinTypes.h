// The two figure types the program knows: the manikin and the chain.
#pragma once

/// Index of the manikin in FigureTypes: 11 segments, a disc for a head.
inline constexpr int ManikinType = 0;
/// Index of the chain in FigureTypes: 6 equal segments.
inline constexpr int ChainType = 1;

/// Replaces FigureTypes with the two built-in types, the manikin at 0 and the chain at 1.
void BuildFigureTypes();
