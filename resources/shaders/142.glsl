// Texture masked by a second texture, times vertex colour.
uniform sampler2D base_texture;
uniform sampler2D mask_texture;
varying vec2 p_textureCoord;
varying vec2 p_maskCoord;
varying vec4 p_color;

void main() {
    gl_FragColor = texture2D(base_texture, p_textureCoord) *
                   texture2D(mask_texture, p_maskCoord) * p_color;
}
